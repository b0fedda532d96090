// The CSV import: the cell readers, then chosen files through the panel's two
// commands on the real dispatcher (what the preview shows, what is imported,
// what is refused with nothing stored), and import_entries' own refusals.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/csv_import.h"
#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using exchange::DateOrder;
using test::err;
using test::ok;
using test::rows;
using namespace std::string_literals;

TEST(CsvReaders, Columns) {
  const exchange::CsvRow header = {"Project Code", "Start date", "Project", "Client project", "DATE"};
  const struct {
    std::initializer_list<std::string_view> names;
    int column;
  } columns[] = {
      {{"project"}, 2},               // an exact header wins over a contained one
      {{"date", "start date"}, 4},    // the first name that equals wins, in the order given
      {{"proj"}, 0},                  // else the leftmost containing cell
      {{"client", "proj"}, 3},        // names are tried in order for containment too
      {{"hours"}, -1},
  };
  for (const auto& c : columns) EXPECT_EQ(exchange::find_csv_column(header, c.names), c.column) << *c.names.begin();
}

TEST(CsvReaders, DatesTimesAndDurations) {
  const struct {
    std::string cell;
    DateOrder order;
    std::optional<std::string> date;
  } dates[] = {
      {"7.3.24", DateOrder::DayFirst, "2024-03-07"},   {"7.3.24", DateOrder::MonthFirst, "2024-07-03"},
      {"03/04/2024", DateOrder::MonthFirst, "2024-03-04"},
      {"25/12/2024", DateOrder::MonthFirst, "2024-12-25"},  // a first number above 12 is the day
      {"12/25/2024", DateOrder::DayFirst, "2024-12-25"},    // a second one above 12 is the day
      {" 2024-3-7 ", DateOrder::MonthFirst, "2024-03-07"},  {"", DateOrder::MonthFirst, "2025-03-07"},
      {"13/13/2024", DateOrder::MonthFirst, "2024-13-13"},  {"1/2/123", DateOrder::MonthFirst, "123-01-02"},
      {"March 9, 2025", DateOrder::MonthFirst, std::nullopt}, {"1/2/12345", DateOrder::MonthFirst, std::nullopt},
  };
  for (const auto& c : dates) EXPECT_EQ(exchange::read_import_date(c.cell, c.order, "2025-03-07"), c.date) << c.cell;

  const struct {
    std::string cell;
    std::optional<DateOrder> order;
  } orders[] = {{"25/12/2024", DateOrder::DayFirst}, {"12/25/2024", DateOrder::MonthFirst}, {"03/04/2024", std::nullopt},
                {"13.01.24", DateOrder::DayFirst},   {"2024-12-25", std::nullopt}};
  for (const auto& c : orders) EXPECT_EQ(exchange::date_order_of(c.cell), c.order) << c.cell;

  const std::pair<std::string, std::string> times[] = {
      {"12:30 AM", "00:30:00"}, {"12:05 PM", "12:05:00"}, {"1:05 pm", "13:05:00"}, {"9:15", "09:15:00"},
      {"09:15:42", "09:15:42"}, {"11:00:05am", "11:00:05"}, {"25:10", "25:10:00"}, {"abc", "00:00:00"},
      {"", "00:00:00"},         {"1:234", "00:00:00"},      {"1:30:5", "00:00:00"}, {"9:15 noon", "00:00:00"},
  };
  for (const auto& [cell, time] : times) EXPECT_EQ(exchange::normalize_import_time(cell), time) << cell;

  // Nothing: text that reads as no duration.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const std::pair<std::string, std::optional<double>> durations[] = {
      {"1:30", 5400},  {"1:30:15", 5415}, {"1.5", 5400},     {"", 0},          {"0:00:01", 1},
      {"2h", std::nullopt}, {"1:xx", std::nullopt}, {"1:2:3:4", std::nullopt}, {"abc", std::nullopt}, {"1:", 3600},
      {"1,5", std::nullopt}, {"1h 30m", std::nullopt}, {"2x", std::nullopt}, {" 2.75 ", 9900},
      {" 1 : 30 ", 5400}, {"0x10:0", 57600}, {"1e3:0", 3600000}, {"-0.5", -1800}, {"Infinity", kInfinity},
      {"1e999:5", kInfinity}, {"1e20", 3.6e23}, {"0.000138888", 0}, {"0.000138889", 1}, {"x:30", std::nullopt},
      {"Website", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& [cell, seconds] : durations) EXPECT_EQ(exchange::parse_duration_text(cell), seconds) << cell;

  const std::pair<std::string, std::optional<double>> hours[] = {
      {"1.25", 4500}, {" 2 ", 7200}, {"", 0},      {"n/a", std::nullopt},
      {"1.5h", std::nullopt}, {".5", 1800},  {"1e-1", 360}, {"0b11", 10800}};
  for (const auto& [cell, seconds] : hours) EXPECT_EQ(exchange::decimal_hours(cell), seconds) << cell;
}

// ---- Chosen files through the panel's commands ----

const char* const kFormats[] = {"toggl", "clockify", "harvest", "generic"};

class CsvFiles : public ::testing::Test {
 protected:
  // A file of `content` in the test's folder, as if chosen in the open dialog.
  std::string chosen(const std::string& name, const std::string& content) {
    const std::string path = (dir / name).string();
    test::write_file(path, content);
    app.windows.chosen_to_read.insert(path);
    return path;
  }
  test::Reply preview(const std::string& path, const std::string& format) {
    return app.call("preview_csv_file", Json{{"path", path}, {"format", format}}.dump());
  }
  test::Reply import(const std::string& path, const std::string& format, const std::string& order = "MM/DD/YYYY",
                     const Json& dates = Json::object()) {
    return app.call("import_csv_file", Json{{"path", path},
                                            {"format", format},
                                            {"dateOrder", order},
                                            {"today", "2025-03-07"},
                                            {"now", "2025-03-07T10:00:00.000Z"},
                                            {"dates", dates}}
                                           .dump());
  }
  std::string entries() {
    return rows(app.db(), "SELECT p.name, e.description, e.start_time, e.end_time, e.duration, e.billable "
                          "FROM time_entries e JOIN projects p ON p.id = e.project_id ORDER BY e.id");
  }

  test::TempDir dir;
  test::App app;
};

std::string random_bytes(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10"s;

// A refusal of the file's bytes or of its header is answered by the preview
// as soon as the file is chosen, and by the import.
TEST_F(CsvFiles, AFileThatIsNoCsvOfItsFormatIsRefusedWithNothingStored) {
  app.db().exec("INSERT INTO projects (name, hourly_rate, color) VALUES ('Web', 50, '#111111')");
  const std::string before = test::snapshot(app.db());
  const std::string not_utf8 = "This file is not text: line 1 holds bytes that are not UTF-8";
  const auto no_column = [](const std::string& format, const std::string& column) {
    return "This is not a " + format + " CSV file: it has no " + column + " column";
  };
  const std::string no_clockify_duration =
      no_column("Clockify", R"x("duration (h)", "duration (decimal)" or "duration")x");
  const struct {
    std::string name, content;
    std::map<std::string, std::string> refusals;  // by format; "*" for all
  } files[] = {
      // Its first line holds a NUL byte or bytes that are not UTF-8, whichever comes first.
      {"random.csv", random_bytes(65536), {{"*", "This file is not text: line 1 holds "}}},
      {"image.png", kPng, {{"*", not_utf8}}},
      {"nul.csv", "Project,Start date,Duration\nWeb,2024-03-04,1:00\nWeb,\0,1:00\n"s,
       {{"*", "This file is not text: line 3 holds a NUL byte"}}},
      {"late.csv", "Project,Start date,Start time,Duration\n" + std::string(2000, '\n') + "Web,2024-03-04,9:00,\xC3\x28\n",
       {{"*", "This file is not text: line 2002 holds bytes that are not UTF-8"}}},
      {"letter.txt", "Dear Ann,\nThank you for the invoice.\nBest, Bob\n",
       {{"toggl", no_column("Toggl", R"("start date")")},
        {"clockify", no_column("Clockify", R"("start date")")},
        {"harvest", no_column("Harvest", R"("date")")},
        {"generic", "This is not a Generic CSV file: its header has 2 cells, fewer than the four it needs"}}},
      {"no-date.csv", "Project,Description,Duration\nWeb,x,1:00\n",
       {{"toggl", no_column("Toggl", R"("start date")")},
        {"clockify", no_column("Clockify", R"("start date")")},
        {"harvest", no_column("Harvest", R"("date")")},
        {"generic", "This is not a Generic CSV file: its header has 3 cells, fewer than the four it needs"}}},
      {"empty.csv", "\n \n",
       {{"toggl", no_column("Toggl", R"("start date")")},
        {"clockify", no_column("Clockify", R"("start date")")},
        {"harvest", no_column("Harvest", R"("date")")},
        {"generic", "This is not a Generic CSV file: its header has 0 cells, fewer than the four it needs"}}},
      // Each column the start and the duration are read from is needed; Harvest's
      // by its exact names.
      {"untimed.csv", "Project,Start date,Duration\nWeb,2024-03-04,1:00\n",
       {{"toggl", no_column("Toggl", R"("start time")")},
        {"clockify", no_column("Clockify", R"("start time")")},
        {"harvest", no_column("Harvest", R"("date")")},
        {"generic", "This is not a Generic CSV file: its header has 3 cells, fewer than the four it needs"}}},
      {"no-duration.csv", "Project,Start Date,Start Time,Date,Hours (rounded)\nWeb,2024-03-04,09:00,2024-03-04,1\n",
       {{"toggl", no_column("Toggl", R"("duration")")},
        {"clockify", no_clockify_duration},
        {"harvest", no_column("Harvest", R"("hours")")},
        {"generic", ""}}},
      {"harvest-semicolons.csv", "Date;Project;Notes;Hours\n2024-03-04;Web;x;1\n",
       {{"toggl", no_column("Toggl", R"("start date")")},
        {"clockify", no_column("Clockify", R"("start date")")},
        {"harvest", R"(This is not a Harvest CSV file: its header holds "date" in a cell with other names, )"
                    "not as a column of its own (its cells are not separated by commas)"},
        {"generic", "This is not a Generic CSV file: its header has 1 cell, fewer than the four it needs"}}},
  };
  for (const auto& file : files) {
    const std::string path = chosen(file.name, file.content);
    for (const std::string format : kFormats) {
      SCOPED_TRACE(file.name + " as " + format);
      const std::string refusal = file.refusals.count("*") ? file.refusals.at("*") : file.refusals.at(format);
      if (refusal.empty()) continue;
      // A refusal ending in "holds " is the start of the answer.
      for (const test::Reply& reply : {preview(path, format), import(path, format)}) {
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(refusal.ends_with("holds ") ? reply.text.substr(0, refusal.size()) : reply.text, refusal);
      }
      EXPECT_EQ(test::snapshot(app.db()), before);
    }
  }
}

// A row whose start names no time, whose duration is text that reads as no
// duration or lies out of range, or a Generic row that gives neither refuses
// the whole file, naming the line where the row begins.
TEST_F(CsvFiles, ARowWithoutAStartOrADurationRefusesTheWholeFileByItsLine) {
  const std::string before = test::snapshot(app.db());
  const std::string good = "Web,,01/02/2024,09:00,1:00\n";
  // A carriage return as the last byte of the reader's first 1 MiB window and
  // its line feed as the first of the next, ending a row and inside a quoted cell.
  constexpr size_t kWindow = size_t{1} << 20;
  const std::string header = "Project,Description,Start date,Start time,Duration\n";
  const std::string tail = ",2024-05-06,09:00,1:00", bad = "Web,,13/13/2024,10:00,1:00\n";
  const std::string split_row_end =
      header + "Web," + std::string(kWindow - 1 - header.size() - 4 - tail.size(), 'd') + tail + "\r\n" + bad;
  const std::string split_in_cell =
      header + "Web,\"" + std::string(kWindow - 1 - header.size() - 5, 'd') + "\r\nb\"" + tail + "\n" + bad;
  ASSERT_EQ(split_row_end.substr(kWindow - 1, 2), "\r\n");
  ASSERT_EQ(split_in_cell.substr(kWindow - 1, 2), "\r\n");
  const struct {
    std::string format, content, refusal;
  } files[] = {
      {"toggl", "Project,Description,Start date,Start time,Duration\n" + good + "\n" + "Web,,13/13/2024,10:00,1:00\n",
       "Line 4: The start time 2024-13-13T10:00:00 cannot be read as a time"},
      {"toggl", "Project,Description,Start date,Start time,Duration\n" + good + "Web,,2024-03-04,25:00,1:00\n",
       "Line 3: The start time 2024-03-04T25:00:00 cannot be read as a time"},
      // A line feed ends a line of its own inside quoted cells unless it follows a
      // carriage return: here after a doubled quote, and at the start of the next cell.
      {"toggl", "Project,Description,Client,Start date,Start time,Duration\nWeb,\"one\r\"\"\ntwo\r\",\"\nthree\",01/02/2024,09:00,1:00\n"
                "Web,,,13/13/2024,10:00,1:00\n",
       "Line 7: The start time 2024-13-13T10:00:00 cannot be read as a time"},
      {"clockify", "Project,Description,Start date,Start time,Duration\n\n\n" + good + "Web,,30/02/2024,,1:00\n",
       "Line 5: The start time 2024-02-30T00:00:00 cannot be read as a time"},
      {"harvest", "Date,Project,Notes,Hours\n7.3.24,Web,,1\n29/02/2023,Web,,1\n",
       "Line 3: The start time 2023-02-29T00:00:00 cannot be read as a time"},
      {"generic", "Project,Description,Start,Duration\nWeb,,2024-03-04T09:00:00,1:00\nWeb,,soon,1:00\n",
       "Line 3: The start time soon cannot be read as a time"},
      {"generic", "P,D,S,T\nWeb,," + std::string(100, '9') + ",1\n",
       "Line 2: The start time " + std::string(64, '9') + "… cannot be read as a time"},
      {"toggl", "Project,Start date,Start time,Duration\nWeb,2024-03-04,09:00,876601:00:00\n",
       "Line 2: Refused to store duration: 3155763600 is not between 0 and 3155760000"},
      {"generic", "P,D,S,T\nWeb,,2024-03-04T09:00:00,-1:00\n",
       "Line 2: Refused to store duration: -3600 is not between 0 and 3155760000"},
      {"toggl", "Project,Start date,Start time,Duration\nWeb,2024-03-04,09:00,Infinity\n",
       "Line 2: Refused to store duration: Infinity is not between 0 and 3155760000"},
      {"toggl", "Project,Start date,Start time,Duration\nWeb,01/02/2024,09:00,1:00\nWeb,2024-03-04,09:00,1:xx\n",
       "Line 3: The duration 1:xx cannot be read as a Toggl CSV duration"},
      {"clockify", "Project,Start Date,Start Time,Duration (h),Duration (decimal)\nWeb,2024-03-04,09:00,,n/a\n",
       "Line 2: The duration n/a cannot be read as a Clockify CSV duration"},
      {"harvest", "Date,Project,Notes,Hours\n2024-03-04,Web,,1.5h\n",
       "Line 2: The duration 1.5h cannot be read as a Harvest CSV duration"},
      {"generic", "P,D,S,T\nWeb,x,,Website\n", "Line 2: The duration Website cannot be read as a Generic CSV duration"},
      {"generic", "P,D,S,T\nWeb,,,1:00\nWeb,x,,\n",
       "Line 3: The row gives neither the start nor the duration a Generic CSV row needs"},
      // An unreadable start is named before the duration of its row.
      {"generic", "P,D,S,T\nWeb,x,Acme,Website\n", "Line 2: The start time Acme cannot be read as a time"},
      // A carriage return and line feed end one line, inside a quoted cell and
      // across the reader's windows.
      {"toggl", split_row_end, "Line 3: The start time 2024-13-13T10:00:00 cannot be read as a time"},
      {"toggl", split_in_cell, "Line 4: The start time 2024-13-13T10:00:00 cannot be read as a time"},
      {"toggl", "Project,Description,Start date,Start time,Duration\nWeb,\"a\r\nb\",2024-05-06,09:00,1:00\n"
                "Web,,13/13/2024,10:00,1:00\n",
       "Line 4: The start time 2024-13-13T10:00:00 cannot be read as a time"},
  };
  int n = 0;
  for (const auto& file : files) {
    const std::string path = chosen("bad" + std::to_string(++n) + ".csv", file.content);
    EXPECT_EQ(import(path, file.format, "DD/MM/YYYY"), err(file.refusal)) << file.content.substr(0, 200);
    EXPECT_EQ(test::snapshot(app.db()), before);
  }
}

// A duration cell is read whole in every layout and every duration column:
// a cell of which only a leading number reads refuses the file by its line,
// with nothing stored, and the same file with the cell written whole imports.
TEST_F(CsvFiles, ADurationCellIsReadWholeOrRefusesTheFileInEveryFormat) {
  const struct {
    std::string format, header, row;  // the row's duration cell is "%"
    bool clock;                         // the column reads H:MM too
  } layouts[] = {
      {"toggl", "Project,Start date,Start time,Duration", "Web,2024-03-04,09:00,%", true},
      {"clockify", "Project,Start Date,Start Time,Duration (h),Duration (decimal)", "Web,2024-03-04,09:00,%,", true},
      {"clockify", "Project,Start Date,Start Time,Duration (h),Duration (decimal)", "Web,2024-03-04,09:00,,%", false},
      {"clockify", "Project,Start Date,Start Time,Duration", "Web,2024-03-04,09:00,%", true},
      {"harvest", "Date,Project,Notes,Hours", "2024-03-04,Web,,%", false},
      {"generic", "P,D,S,T", "Web,,2024-03-04T09:00:00,%", true},
  };
  const std::string labels[] = {"Toggl CSV", "Clockify CSV", "Clockify CSV", "Clockify CSV", "Harvest CSV", "Generic CSV"};
  const std::string refused[] = {"1,5", "2,75", "1h 30m", "2x", "1.5h", "90 min", "1:30:00:00"};
  const auto with = [](const std::string& row, const std::string& cell) {
    std::string out = row;
    out.replace(out.find('%'), 1, cell.find(',') == std::string::npos ? cell : "\"" + cell + "\"");
    return out;
  };
  int n = 0;
  for (size_t i = 0; i < std::size(layouts); ++i) {
    const auto& layout = layouts[i];
    SCOPED_TRACE(layout.format + ": " + layout.header);
    const std::string before = test::snapshot(app.db());
    for (const auto& cell : refused) {
      const std::string content = layout.header + "\n" + with(layout.row, "1") + "\n" + with(layout.row, cell) + "\n";
      const std::string path = chosen("cell" + std::to_string(++n) + ".csv", content);
      EXPECT_EQ(import(path, layout.format), err("Line 3: The duration " + cell + " cannot be read as a " + labels[i] + " duration"))
          << cell;
      EXPECT_EQ(test::snapshot(app.db()), before) << cell;
    }
    // Written whole, the same cells import (a clock time where the layout reads one).
    const std::string whole[] = {"1.5", "2.75", layout.clock ? "1:30" : "1.5"};
    std::string content = layout.header + "\n";
    for (const auto& cell : whole) content += with(layout.row, cell) + "\n";
    app.db().exec("DELETE FROM time_entries");
    EXPECT_EQ(import(chosen("whole" + std::to_string(++n) + ".csv", content), layout.format), ok("3"));
    EXPECT_EQ(rows(app.db(), "SELECT duration FROM time_entries ORDER BY id"), "5400;9900;5400");
  }
}

TEST_F(CsvFiles, EachLayoutImportsItsRows) {
  app.db().exec("INSERT INTO projects (name, hourly_rate, color) VALUES ('Website', 50, '#111111')");
  const struct {
    std::string format, order, content;
    int64_t count;
    std::string entries;
  } files[] = {
      {"toggl", "DD/MM/YYYY",
       "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration,Tags\n"
       "ann,a@x,Acme,Website,,\"Fix header, footer\",Yes,25/12/2024,1:05 PM,25/12/2024,2:35 PM,01:30:00,\n"
       "ann,a@x,,,,Call,No,,09:15,,,0:45,\n"
       "ann,a@x,,New,,Plan,No,March 9 2025,12:30 AM,,,1.5,\n"
       "ann,a@x,,New,,Read,No,someday,,,,,\n",
       4,
       "Website,Fix header, footer,2024-12-25T13:05:00,null,5400,1;Imported,Call,2025-03-07T09:15:00,null,2700,1;"
       "New,Plan,2025-03-09T00:30:00,null,5400,1;New,Read,2025-03-07T00:00:00,null,0,1"},
      // The exact "Duration (h)" before the rounded "Duration (decimal)"; Clockify
      // quotes every cell and begins with a byte order mark.
      {"clockify", "MM/DD/YYYY",
       "\xEF\xBB\xBF\"Project\",\"Client\",\"Description\",\"Start Date\",\"Start Time\",\"Duration (h)\",\"Duration (decimal)\"\n"
       "\"App\",\"Acme\",\"Design\",\"03/04/2024\",\"08:00\",\"00:10:00\",\"0.17\"\n"
       "\"App\",\"Acme\",\"Review\",\"03/04/2024\",\"08:00\",\"\",\"0.5\"\n"
       "\"App\",\"Acme\",\"None\",\"03/04/2024\",\"08:00\",\"\",\"\"\n",
       3,
       "App,Design,2024-03-04T08:00:00,null,600,1;App,Review,2024-03-04T08:00:00,null,1800,1;"
       "App,None,2024-03-04T08:00:00,null,0,1"},
      // Its plain "Duration" column.
      {"clockify", "MM/DD/YYYY",
       "Project,Description,Start Date,Start Time,Duration\nApp,Plain,03/04/2024,08:00,01:30:00\nApp,Short,03/04/2024,09:00,0:45\n",
       2, "App,Plain,2024-03-04T08:00:00,null,5400,1;App,Short,2024-03-04T09:00:00,null,2700,1"},
      {"harvest", "DD/MM/YYYY",
       "Date,Client,Project,Project Code,Task,Notes,Hours,Hours Rounded\n"
       "7.3.24,Acme,Website,WEB,Dev,Layout,1.5,2\n"
       "2024-03-08,Acme,,WEB,Dev,,,2\n",
       2, "Website,Layout,2024-03-07T00:00:00,null,5400,1;Imported,,2024-03-08T00:00:00,null,0,1"},
      {"generic", "MM/DD/YYYY", "Whatever,Names,Are,Here\nWebsite,Layout,2025-03-07T09:00:00Z,1:30\n,,,2\n", 2,
       "Website,Layout,2025-03-07T09:00:00Z,null,5400,1;Imported,,2025-03-07T10:00:00.000Z,null,7200,1"},
      {"toggl", "MM/DD/YYYY", "Project,Description,Start date,Start time,Duration\n", 0, ""},
  };
  // The cells only the page's date reader reads, as it read them.
  const Json dates = {{"March 9 2025", "2025-03-09"}};
  int n = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.format);
    app.db().exec("DELETE FROM time_entries");
    const std::string path = chosen("good" + std::to_string(++n) + ".csv", file.content);
    EXPECT_EQ(import(path, file.format, file.order, dates), ok(std::to_string(file.count)));
    EXPECT_EQ(entries(), file.entries);
  }
  // Projects made by the import: one per new name, with the import's defaults,
  // found by name afterwards.
  EXPECT_EQ(rows(app.db(), "SELECT name, hourly_rate, color, archived, client_id FROM projects ORDER BY id"),
            "Website,50.0,#111111,0,null;Imported,0.0,#F59E0B,0,null;New,0.0,#F59E0B,0,null;"
            "App,0.0,#F59E0B,0,null");
}

// Each service's export, and the program's own Entries export, chosen as each
// format: imported value by value where the file is of that layout, else
// refused by the preview and the import alike (the header) or by the import
// (a row), naming the format and the column or the line, nothing stored.
TEST_F(CsvFiles, AnExportChosenAsAnotherFormatIsRefused) {
  const std::string toggl_header =
      "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration,Tags,Amount ()\n";
  const std::string toggl = toggl_header +
      "Ann,ann@example.com,Acme,Website,Design,Home page,Yes,2024-05-06,09:00:00,2024-05-06,10:30:00,01:30:00,,75.00\n"
      "Ann,ann@example.com,Acme,Website,,\"Review, notes\",No,2024-05-07,14:15:00,2024-05-07,14:45:00,00:30:00,,0.00\n";
  const std::string toggl_without_client = toggl_header +
      "Ann,ann@example.com,,Website,Design,Home page,Yes,2024-05-06,09:00:00,2024-05-06,10:30:00,01:30:00,,75.00\n";
  const std::string clockify =
      "\"Project\",\"Client\",\"Description\",\"Task\",\"User\",\"Group\",\"Email\",\"Tags\",\"Billable\",\"Start Date\","
      "\"Start Time\",\"End Date\",\"End Time\",\"Duration (h)\",\"Duration (decimal)\",\"Billable Rate (USD)\","
      "\"Billable Amount (USD)\"\n"
      "\"Website\",\"Acme\",\"Home page\",\"Design\",\"Ann\",\"\",\"ann@example.com\",\"\",\"Yes\",\"05/06/2024\","
      "\"09:00:00 AM\",\"05/06/2024\",\"10:30:00 AM\",\"01:30:00\",\"1.50\",\"50.00\",\"75.00\"\n";
  const std::string harvest =
      "Date,Client,Project,Project Code,Task,Notes,Hours,Hours Rounded,Billable?,Invoiced?,Approved?,First Name,"
      "Last Name,Roles,Employee?,Billable Rate,Billable Amount,Cost Rate,Cost Amount,Currency,External Reference URL\n"
      "2024-05-06,Acme,Website,WEB,Design,Home page,1.5,1.5,Yes,No,No,Ann,Lee,,Yes,50,75,0,0,US Dollar - USD,\n";
  const std::string own =
      "\"Date\",\"Project\",\"Client\",\"Task\",\"Description\",\"Duration (hours)\",\"Billable\",\"Tags\"\n"
      "\"2026-12-16\",\"Website\",\"\",\"\",\"Home page\",1.50,\"Yes\",\"\"\n"
      "\"2026-12-16\",\"Website\",\"Acme\",\"Design\",\"Review\",0.50,\"No\",\"\"\n";
  const std::string home_page = "Website,Home page,2024-05-06T09:00:00,null,5400,1";
  const auto no_column = [](const std::string& format, const std::string& column) {
    return "Error: This is not a " + format + " CSV file: it has no \"" + column + "\" column";
  };
  const struct {
    std::string name, content, format;
    bool header_refused;
    std::string answer;  // the entries stored, or "Error: " and the refusal
  } cases[] = {
      {"toggl", toggl, "toggl", false, home_page + ";Website,Review, notes,2024-05-07T14:15:00,null,1800,1"},
      {"toggl", toggl, "clockify", false, home_page + ";Website,Review, notes,2024-05-07T14:15:00,null,1800,1"},
      {"toggl", toggl, "harvest", true, no_column("Harvest", "date")},
      {"toggl", toggl, "generic", false, "Error: Line 2: The start time Acme cannot be read as a time"},
      {"toggl-without-client", toggl_without_client, "generic", false,
       "Error: Line 2: The duration Website cannot be read as a Generic CSV duration"},
      {"clockify", clockify, "toggl", false, home_page},
      {"clockify", clockify, "clockify", false, home_page},
      {"clockify", clockify, "harvest", true, no_column("Harvest", "date")},
      {"clockify", clockify, "generic", false, "Error: Line 2: The start time Home page cannot be read as a time"},
      {"harvest", harvest, "toggl", true, no_column("Toggl", "start date")},
      {"harvest", harvest, "clockify", true, no_column("Clockify", "start date")},
      {"harvest", harvest, "harvest", false, "Website,Home page,2024-05-06T00:00:00,null,5400,1"},
      {"harvest", harvest, "generic", false, "Error: Line 2: The start time Website cannot be read as a time"},
      {"own", own, "toggl", true, no_column("Toggl", "start date")},
      {"own", own, "clockify", true, no_column("Clockify", "start date")},
      {"own", own, "harvest", true, no_column("Harvest", "hours")},
      {"own", own, "generic", false,
       "Error: Line 2: The row gives neither the start nor the duration a Generic CSV row needs"},
  };
  app.db().exec("INSERT INTO projects (name, hourly_rate, color) VALUES ('Website', 50, '#111111')");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " as " + c.format);
    app.db().exec("DELETE FROM time_entries");
    const std::string before = test::snapshot(app.db());
    const std::string path = chosen(c.name + ".csv", c.content);
    const test::Reply shown = preview(path, c.format);
    EXPECT_EQ(shown.ok ? "shown" : "Error: " + shown.text, c.header_refused ? c.answer : "shown");
    const test::Reply imported = import(path, c.format, "MM/DD/YYYY");
    if (c.answer.starts_with("Error: ")) {
      EXPECT_EQ("Error: " + imported.text, c.answer);
      EXPECT_FALSE(imported.ok);
      EXPECT_EQ(test::snapshot(app.db()), before);
    } else {
      EXPECT_TRUE(imported.ok) << imported.text;
      EXPECT_EQ(entries(), c.answer);
      EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM projects"), "1");  // the entries landed in "Website"
    }
  }
}

// The preview's rows as text: cells joined by "|", rows by " / ".
std::string shown_rows(const test::Reply& reply) {
  if (!reply.ok) return "Error: " + reply.text;
  std::string out;
  const Json answer = Json::parse(reply.text);
  for (const Json& row : answer.at("rows")) {
    if (!out.empty()) out += " / ";
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i].get<std::string>();
  }
  return out;
}

TEST_F(CsvFiles, RecordsAreReadAsExportersWriteThem) {
  const std::string toggl = "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End time,Duration";
  const std::string three_lines =
      "Ann,a@x,,Extra,,First row,Yes,2024-05-06,09:00:00,2024-05-06,10:00:00,01:00:00\n"
      "Ann,a@x,,Extra,,\"Call notes:\n- budget, scope\n- dates\",Yes,2024-05-06,11:00:00,2024-05-06,11:30:00,00:30:00\n"
      "Ann,a@x,,Extra,,Third row,Yes,2024-05-06,13:00:00,2024-05-06,13:15:00,00:15:00\n";
  const auto crlf = [](std::string text) {
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\r\n");
    return text;
  };
  const std::string row_of_toggl = "User|Email|Client|Project|Task|Description|Billable|Start date|Start time|End date|End time|Duration";
  const std::string short_header = "Project,Description,Start date,Start time,Duration\n";
  const std::string semicolons = "User;Email;Project;Description;Start date;Start time;Duration\nAnn;a@x;Web;x;2024-05-06;09:00;1:00\n";
  std::string tabs = semicolons;
  std::replace(tabs.begin(), tabs.end(), ';', '\t');
  const std::string not_commas = "This is not a Toggl CSV file: its header holds \"start date\" in a cell with other "
                                 "names, not as a column of its own (its cells are not separated by commas)";
  const struct {
    std::string name, content, preview, answer, entries;
  } files[] = {
      // A description over three lines is one cell of one row, with LF and with CRLF line ends.
      {"lf.csv", "\xEF\xBB\xBF" + toggl + "\n" + three_lines,
       row_of_toggl + " / Ann|a@x||Extra||First row|Yes|2024-05-06|09:00:00|2024-05-06|10:00:00|01:00:00"
       " / Ann|a@x||Extra||Call notes:\n- budget, scope\n- dates|Yes|2024-05-06|11:00:00|2024-05-06|11:30:00|00:30:00"
       " / Ann|a@x||Extra||Third row|Yes|2024-05-06|13:00:00|2024-05-06|13:15:00|00:15:00",
       "3",
       "Extra,First row,2024-05-06T09:00:00,null,3600,1;Extra,Call notes:\n- budget, scope\n- dates,2024-05-06T11:00:00,null,1800,1;"
       "Extra,Third row,2024-05-06T13:00:00,null,900,1"},
      {"crlf.csv", crlf(toggl + "\n" + three_lines),
       row_of_toggl + " / Ann|a@x||Extra||First row|Yes|2024-05-06|09:00:00|2024-05-06|10:00:00|01:00:00"
       " / Ann|a@x||Extra||Call notes:\r\n- budget, scope\r\n- dates|Yes|2024-05-06|11:00:00|2024-05-06|11:30:00|00:30:00"
       " / Ann|a@x||Extra||Third row|Yes|2024-05-06|13:00:00|2024-05-06|13:15:00|00:15:00",
       "3",
       "Extra,First row,2024-05-06T09:00:00,null,3600,1;Extra,Call notes:\r\n- budget, scope\r\n- dates,2024-05-06T11:00:00,null,1800,1;"
       "Extra,Third row,2024-05-06T13:00:00,null,900,1"},
      // A doubled quote inside a quoted cell is one quote; a quote inside a
      // cell that did not begin with one is kept; blanks before a quote still
      // open a quoted cell, and what follows its closing quote is kept.
      {"quotes.csv", short_header + "Web,\"Fix \"\"login\"\" page, then deploy\",2024-05-06,09:00,1:00\n"
                     "Web,A 5\" screen and \"more\",2024-05-06,10:00,1:00\n"
                     "Web,  \"a, b\" c,2024-05-06,11:00,1:00\n",
       "Project|Description|Start date|Start time|Duration / Web|Fix \"login\" page, then deploy|2024-05-06|09:00|1:00"
       " / Web|A 5\" screen and \"more\"|2024-05-06|10:00|1:00 / Web|a, b c|2024-05-06|11:00|1:00",
       "3",
       "Web,Fix \"login\" page, then deploy,2024-05-06T09:00:00,null,3600,1;Web,A 5\" screen and \"more\",2024-05-06T10:00:00,null,3600,1;"
       "Web,a, b c,2024-05-06T11:00:00,null,3600,1"},
      // Unicode blanks before a quote open a quoted cell too, in a column the
      // import does not read as in one it does; a cell that begins with other
      // text keeps its quotes.
      {"unicode.csv", "Project,Client,Description,Start date,Start time,Duration\n"
                      "Web,\u3000\"Acme, Inc\",\u65e5\u672c \"notes\",2024-05-06,09:00,1:00\n"
                      "Web,\u00a0Solo,\u3000 \"a, b\",2024-05-07,09:00,1:00\n",
       "Project|Client|Description|Start date|Start time|Duration / Web|Acme, Inc|\u65e5\u672c \"notes\"|2024-05-06|09:00|1:00"
       " / Web|Solo|a, b|2024-05-07|09:00|1:00",
       "2", "Web,\u65e5\u672c \"notes\",2024-05-06T09:00:00,null,3600,1;Web,a, b,2024-05-07T09:00:00,null,3600,1"},
      // A quoted cell never closed refuses the file by the line where it opens.
      {"open.csv", short_header + "Web,done,2024-05-06,09:00,1:00\n\nWeb,\"never closed,2024-05-06,10:00,1:00\nWeb,x,2024-05-06,11:00,1:00\n",
       "Error: Line 4: the quoted cell that begins on this line is never closed",
       "Error: Line 4: the quoted cell that begins on this line is never closed", ""},
      // A refusal names the line where its row begins, counted over the rows before it.
      {"late.csv", short_header + "Web,\"one\ntwo\nthree\",2024-05-06,09:00,1:00\nWeb,\"four\r\nfive\",13/13/2024,10:00,1:00\n",
       "Project|Description|Start date|Start time|Duration / Web|one\ntwo\nthree|2024-05-06|09:00|1:00 / Web|four\r\nfive|13/13/2024|10:00|1:00",
       "Error: Line 5: The start time 2024-13-13T10:00:00 cannot be read as a time", ""},
      // A carriage return alone ends a line.
      {"cr.csv", "Project,Description,Start date,Start time,Duration\rWeb,a,2024-05-06,09:00,1:00\r\rWeb,b,2024-05-07,09:00,0:30\r",
       "Project|Description|Start date|Start time|Duration / Web|a|2024-05-06|09:00|1:00 / Web|b|2024-05-07|09:00|0:30", "2",
       "Web,a,2024-05-06T09:00:00,null,3600,1;Web,b,2024-05-07T09:00:00,null,1800,1"},
      // Cells separated by semicolons or tabs are not columns of their own.
      {"semicolons.csv", semicolons, "Error: " + not_commas, "Error: " + not_commas, ""},
      {"tabs.csv", tabs, "Error: " + not_commas, "Error: " + not_commas, ""},
      {"spaces.csv", "Project Start date Duration\nWeb 2024-05-06 1:00\n", "Error: " + not_commas, "Error: " + not_commas, ""},
      // An unclosed quote is named by the line where it opens, here the second
      // line of its row.
      {"second-line.csv", short_header + "Web,\"one\ntwo\",\"never closed,2024-05-06,10:00,1:00\n",
       "Error: Line 3: the quoted cell that begins on this line is never closed",
       "Error: Line 3: the quoted cell that begins on this line is never closed", ""},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    app.db().exec("DELETE FROM time_entries; DELETE FROM projects");
    const std::string path = chosen(file.name, file.content);
    EXPECT_EQ(shown_rows(preview(path, "toggl")), file.preview);
    const test::Reply imported = import(path, "toggl");
    EXPECT_EQ(imported.ok ? imported.text : "Error: " + imported.text, file.answer);
    EXPECT_EQ(entries(), file.entries);
  }
}

TEST_F(CsvFiles, ThePreviewShowsTheFirstRowsAndTheDateOrder) {
  const std::string long_cell(400, 'x');
  const struct {
    std::string format, content, answer;
  } files[] = {
      {"toggl", "Project,Start date,Start time,Duration\r\n\nWeb,03/04/2024\nWeb,someday\nWeb,25/12/2024\nWeb,someday\nWeb,12/25/2024\nWeb,\nWeb,Mar 9\n",
       R"({"date_order":"DD/MM/YYYY","columns":4,"rows":[["Project","Start date","Start time","Duration"],)"
       R"(["Web","03/04/2024"],["Web","someday"],["Web","25/12/2024"],["Web","someday"],["Web","12/25/2024"]]})"},
      {"harvest", "Date,Project,Hours\n03/04/2024,\"A, B\"\n",
       R"({"date_order":null,"columns":3,"rows":[["Date","Project","Hours"],["03/04/2024","A, B"]]})"},
      // The order is decided past the rows shown.
      {"toggl", "Start date,Start time,Duration\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n25/12/2024\n",
       R"({"date_order":"DD/MM/YYYY","columns":3,"rows":[["Start date","Start time","Duration"],)"
       R"(["1/2/2024"],["1/2/2024"],["1/2/2024"],["1/2/2024"],["1/2/2024"]]})"},
      // The header row decides nothing; Generic reads no dates.
      {"toggl", "12/25/2024,Start date,Start time,Duration\n",
       R"({"date_order":null,"columns":4,"rows":[["12/25/2024","Start date","Start time","Duration"]]})"},
      {"generic", "a,b,c,d\n25/12/2024,x,someday,1\n",
       R"({"date_order":null,"columns":4,"rows":[["a","b","c","d"],["25/12/2024","x","someday","1"]]})"},
      {"generic", "a,b," + long_cell + ",d\n",
       R"({"date_order":null,"columns":4,"rows":[["a","b",")" + std::string(300, 'x') + R"(…","d"]]})"},
  };
  int n = 0;
  for (const auto& file : files) {
    const std::string path = chosen("preview" + std::to_string(++n) + ".csv", file.content);
    EXPECT_EQ(preview(path, file.format), ok(file.answer)) << file.content;
  }
  EXPECT_EQ(preview(chosen("x.csv", "a\n"), "json"), err("Unknown CSV format: json"));
}

TEST_F(CsvFiles, ALineOfAnyWidthIsReadWithoutHoldingItsCells) {
  // 100,000 cells in a data row: the preview shows its first 64, the import
  // reads the layout's columns.
  std::string wide = "Project,Description,Start date,Start time,Duration\nWeb,wide,2024-05-06,09:00,1:00";
  for (int i = 0; i < 99995; ++i) wide += ",x" + std::to_string(i);
  const std::string path = chosen("wide.csv", wide + "\nWeb,narrow,2024-05-07,09:00,0:30\n");
  const Json shown = Json::parse(preview(path, "toggl").text);
  EXPECT_EQ(shown.at("rows").size(), 3u);
  EXPECT_EQ(shown.at("rows")[1].size(), 64u);
  EXPECT_EQ(shown.at("rows")[1][63], "x58");
  EXPECT_EQ(import(path, "toggl"), ok("2"));
  EXPECT_EQ(entries(), "Web,wide,2024-05-06T09:00:00,null,3600,1;Web,narrow,2024-05-07T09:00:00,null,1800,1");

  // A header of 100,000 cells, then: its width is answered, its columns found.
  std::string header;
  for (int i = 0; i < 100000; ++i) header += "a,";
  const std::string commas = chosen("commas.csv", header);
  EXPECT_EQ(preview(commas, "generic"),
            ok(R"({"date_order":null,"columns":100001,"rows":[[)" + [] {
                 std::string cells;
                 for (int i = 0; i < 64; ++i) cells += i ? R"(,"a")" : R"("a")";
                 return cells;
               }() + "]]}"));
  EXPECT_EQ(preview(commas, "toggl"), err(R"(This is not a Toggl CSV file: it has no "start date" column)"));
  EXPECT_EQ(import(commas, "toggl"), err(R"(This is not a Toggl CSV file: it has no "start date" column)"));
  const std::string far =
      chosen("far.csv", header + "Start date,Start time,Duration\n" + std::string(100000, ',') + "2024-05-06,09:00,1:00\n");
  app.db().exec("DELETE FROM time_entries");
  EXPECT_EQ(import(far, "toggl"), ok("1"));
  EXPECT_EQ(entries(), "Imported,,2024-05-06T09:00:00,null,3600,1");
}

TEST_F(CsvFiles, DatesOnlyThePageReadsAreHandedOverAPartAtATime) {
  // 50,002 distinct stamps and one repeated: the first part holds 50,000. The
  // date is each record's first cell, so the next part begins at its very byte.
  std::string content = "Start date,Project,Start time,Duration\n";
  for (int i = 0; i < 50002; ++i) content += "stamp " + std::to_string(i) + ",Web,09:00,1:00\n";
  content += "stamp 7,Web,10:00,1:00\nunread,Web,11:00,1:00\n2024-05-06,Web,12:00,1:00\n";
  const std::string path = chosen("stamps.csv", content);
  const auto cells = [&](int64_t at, int64_t line) {
    return Json::parse(app.call("csv_date_cells", Json{{"path", path}, {"format", "toggl"}, {"at", at}, {"line", line}}.dump()).text);
  };
  const Json first = cells(0, 1);
  ASSERT_EQ(first.at("cells").size(), 50000u);
  EXPECT_EQ(first.at("cells")[0], "stamp 0");
  EXPECT_EQ(first.at("line"), 50002);
  const Json second = cells(first.at("at"), first.at("line"));
  EXPECT_EQ(second.at("cells"), Json({"stamp 50000", "stamp 50001", "stamp 7", "unread"}));
  EXPECT_TRUE(second.at("at").is_null());
  const auto keep = [&](const Json& part) {
    Json dates = Json::object();
    for (const Json& cell : part.at("cells")) {
      const std::string text = cell.get<std::string>();
      // The page reads every stamp as a day of 2024 and leaves "unread" out.
      if (text != "unread") dates[text] = "2024-01-1" + std::string(1, text.back());
    }
    return app.call("keep_csv_dates", Json{{"path", path}, {"dates", dates}}.dump());
  };
  EXPECT_EQ(keep(first), ok("null"));
  EXPECT_EQ(keep(second), ok("null"));
  EXPECT_EQ(import(path, "toggl"), ok("50005"));
  EXPECT_EQ(rows(app.db(), "SELECT start_time FROM time_entries WHERE id IN (1, 8, 50002, 50003, 50004, 50005) ORDER BY id"),
            "2024-01-10T09:00:00;2024-01-17T09:00:00;2024-01-11T09:00:00;2024-01-17T10:00:00;2025-03-07T11:00:00;"
            "2024-05-06T12:00:00");
  // The import took the dates, and a preview forgets them: what is left reads as today.
  const std::string row_50001 = "SELECT start_time FROM time_entries ORDER BY id LIMIT 1 OFFSET 50000";
  app.db().exec("DELETE FROM time_entries");
  EXPECT_EQ(import(path, "toggl"), ok("50005"));
  EXPECT_EQ(rows(app.db(), row_50001), "2025-03-07T09:00:00");
  app.db().exec("DELETE FROM time_entries");
  EXPECT_EQ(keep(second), ok("null"));
  EXPECT_TRUE(preview(path, "toggl").ok);
  EXPECT_EQ(import(path, "toggl"), ok("50005"));
  EXPECT_EQ(rows(app.db(), row_50001), "2025-03-07T09:00:00");
}

// No date cell longer than any date the page reads is handed to it (such a
// cell reads as today), and a date the page answers holding a NUL byte is
// refused, none of its part kept.
TEST_F(CsvFiles, DatesForThePageAreBoundedAndChecked) {
  const std::string longest = "Mon " + std::string(196, 'x'), longer = "Tue " + std::string(197, 'y');
  ASSERT_EQ(longest.size(), 200u);
  const std::string path = chosen("dates.csv", "Project,Start date,Start time,Duration\nWeb," + longest +
                                                   ",09:00,1:00\nWeb," + longer + ",10:00,1:00\nWeb,Mar 9,11:00,1:00\n");
  const Json part = Json::parse(
      app.call("csv_date_cells", Json{{"path", path}, {"format", "toggl"}, {"at", 0}, {"line", 1}}.dump()).text);
  EXPECT_EQ(part.at("cells"), Json({longest, "Mar 9"}));

  const std::string nul = "2024-05-06\0x"s;
  EXPECT_EQ(app.call("keep_csv_dates", Json{{"path", path}, {"dates", {{"Mar 9", "2024-03-09"}, {longest, nul}}}}.dump()),
            err("The date 2024-05-06\u2400x of the cell " + longest.substr(0, 64) + "… holds a NUL byte"));
  EXPECT_EQ(import(path, "toggl", "MM/DD/YYYY", {{"Mar 9", nul}}),
            err("The date 2024-05-06\u2400x of the cell Mar 9 holds a NUL byte"));
  EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM time_entries"), "0");
  // What the page read, handed over whole: the longer cell was never asked for.
  EXPECT_EQ(import(path, "toggl", "MM/DD/YYYY", {{"Mar 9", "2025-03-09"}, {longest, "2024-01-01"}, {longer, "2024-01-02"}}),
            ok("3"));
  EXPECT_EQ(rows(app.db(), "SELECT start_time FROM time_entries ORDER BY id"),
            "2024-01-01T09:00:00;2025-03-07T10:00:00;2025-03-09T11:00:00");
}

TEST_F(CsvFiles, OnlyARegularFileChosenInTheOpenDialogIsRead) {
  const std::string path = (dir / "unchosen.csv").string();
  test::write_file(path, "Project,Start date,Start time,Duration\nWeb,2024-03-04,09:00,1:00\n");
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  app.windows.chosen_to_read.insert(pipe);
  for (const std::string format : kFormats) {
    EXPECT_EQ(preview(path, format), err("Not allowed to read " + path + ": only a file chosen in an open dialog can be read"));
    EXPECT_EQ(import(path, format), err("Not allowed to read " + path + ": only a file chosen in an open dialog can be read"));
    EXPECT_EQ(import(pipe, format), err("Cannot read " + pipe + ": not a regular file"));
  }
  EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM time_entries"), "0");

  // A file chosen through a symbolic link is read where it lies.
  const std::string link = (dir / "link.csv").string();
  fs::create_symlink(path, link);
  app.windows.chosen_to_read.insert(link);
  EXPECT_EQ(shown_rows(preview(link, "toggl")), "Project|Start date|Start time|Duration / Web|2024-03-04|09:00|1:00");
  EXPECT_EQ(import(link, "toggl"), ok("1"));
  EXPECT_EQ(entries(), "Web,,2024-03-04T09:00:00,null,3600,1");
}

// ---- import_entries ----

TEST(ImportEntries, AStartThatNamesNoTimeRefusesTheCallWithNothingStored) {
  test::Runner runner;
  const std::string good = R"({"project":"New","start_time":"2025-03-07T09:00:00","duration":60})";
  const std::pair<std::string, std::string> calls[] = {
      {good + R"(,{"project":"New","start_time":"garbage"})", "entries[1]: The start time garbage cannot be read as a time"},
      {good + R"(,{"start_time":"2024-02-30T09:00:00"})", "entries[1]: The start time 2024-02-30T09:00:00 cannot be read as a time"},
      {R"({"start_time":"09:00"},)" + good, "entries[0]: The start time 09:00 cannot be read as a time"},
      {good + R"(,{"start_time":"now"})", "entries[1]: The start time now cannot be read as a time"},
      {good + R"(,{"start_time":")" + std::string(80, 'z') + R"("})",
       "entries[1]: The start time " + std::string(64, 'z') + "… cannot be read as a time"},
  };
  for (const auto& [entries, refusal] : calls) {
    EXPECT_EQ(runner.call("import_entries", R"({"entries":[)" + entries + "]}"), err(refusal));
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    EXPECT_EQ(rows(db, "SELECT (SELECT COUNT(*) FROM time_entries) + (SELECT COUNT(*) FROM projects)"), "0");
  }
  // Blank and missing starts are passed over, as before.
  EXPECT_EQ(runner.call("import_entries", R"({"entries":[{"start_time":" "},{"project":"P"},)" + good + "]}"), ok("1"));
}

}  // namespace
}  // namespace hw
