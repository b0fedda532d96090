// The CSV import: the cell readers, then chosen files through the panel's two
// commands on the real dispatcher (what the preview shows, what is imported,
// what is refused with nothing stored), and import_entries' own refusals.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

  const std::pair<std::string, int64_t> durations[] = {
      {"1:30", 5400},  {"1:30:15", 5415}, {"1.5", 5400},     {"", 0},          {"0:00:01", 1},
      {"2h", 7200},    {"1:xx", 0},       {"1:2:3:4", 3600}, {"abc", 0},       {"1:", 3600},
      {" 1 : 30 ", 5400}, {"0x10:0", 57600}, {"1e3:0", 3600000}, {"-0.5", -1800}, {"Infinity", 0},
      {"1e999:5", 0},  {"1e20", 0},       {"0.000138888", 0},  {"0.000138889", 1},
  };
  for (const auto& [cell, seconds] : durations) EXPECT_EQ(exchange::parse_duration_text(cell), seconds) << cell;

  const std::pair<std::string, int64_t> hours[] = {{"1.25", 4500}, {" 2 ", 7200}, {"", 0},      {"n/a", 0},
                                                   {"1.5h", 0},    {".5", 1800},  {"1e-1", 360}, {"0b11", 10800}};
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

TEST_F(CsvFiles, AFileThatIsNoCsvOfItsFormatIsRefusedWithNothingStored) {
  app.db().exec("INSERT INTO projects (name, hourly_rate, color) VALUES ('Web', 50, '#111111')");
  const std::string before = test::snapshot(app.db());
  const std::string not_utf8 = "This file is not text: line 1 holds bytes that are not UTF-8";
  const struct {
    std::string name, content;
    std::string preview_refusal;  // empty: the preview reads it
    std::map<std::string, std::string> refusals;  // by format; "*" for all
  } files[] = {
      // Its first line holds a NUL byte or bytes that are not UTF-8, whichever comes first.
      {"random.csv", random_bytes(65536), "This file is not text: line 1 holds ", {{"*", "This file is not text: line 1 holds "}}},
      {"image.png", kPng, not_utf8, {{"*", not_utf8}}},
      {"nul.csv", "Project,Start date,Duration\nWeb,2024-03-04,1:00\nWeb,\0,1:00\n"s,
       "This file is not text: line 3 holds a NUL byte", {{"*", "This file is not text: line 3 holds a NUL byte"}}},
      {"late.csv", "Project,Start date,Start time,Duration\n" + std::string(2000, '\n') + "Web,2024-03-04,9:00,\xC3\x28\n",
       "This file is not text: line 2002 holds bytes that are not UTF-8",
       {{"*", "This file is not text: line 2002 holds bytes that are not UTF-8"}}},
      {"letter.txt", "Dear Ann,\nThank you for the invoice.\nBest, Bob\n", "",
       {{"toggl", R"(This is not a Toggl CSV file: it has no "start date" column)"},
        {"clockify", R"(This is not a Clockify CSV file: it has no "start date" column)"},
        {"harvest", R"(This is not a Harvest CSV file: it has no "date" column)"},
        {"generic", "This is not a Generic CSV file: its header has 2 cells, fewer than the four it needs"}}},
      {"no-date.csv", "Project,Description,Duration\nWeb,x,1:00\n", "",
       {{"toggl", R"(This is not a Toggl CSV file: it has no "start date" column)"},
        {"clockify", R"(This is not a Clockify CSV file: it has no "start date" column)"},
        {"harvest", R"(This is not a Harvest CSV file: it has no "date" column)"},
        {"generic", "This is not a Generic CSV file: its header has 3 cells, fewer than the four it needs"}}},
      {"empty.csv", "\n \n", "",
       {{"toggl", R"(This is not a Toggl CSV file: it has no "start date" column)"},
        {"clockify", R"(This is not a Clockify CSV file: it has no "start date" column)"},
        {"harvest", R"(This is not a Harvest CSV file: it has no "date" column)"},
        {"generic", "This is not a Generic CSV file: its header has 0 cells, fewer than the four it needs"}}},
  };
  for (const auto& file : files) {
    const std::string path = chosen(file.name, file.content);
    for (const std::string format : kFormats) {
      SCOPED_TRACE(file.name + " as " + format);
      const test::Reply shown = preview(path, format);
      // A refusal ending in "holds " is the start of the answer.
      const auto expect_refused = [](const test::Reply& reply, const std::string& refusal) {
        EXPECT_FALSE(reply.ok);
        if (refusal.ends_with("holds ")) {
          EXPECT_EQ(reply.text.substr(0, refusal.size()), refusal);
        } else {
          EXPECT_EQ(reply.text, refusal);
        }
      };
      if (file.preview_refusal.empty()) {
        EXPECT_TRUE(shown.ok) << shown.text;
      } else {
        expect_refused(shown, file.preview_refusal);
      }
      expect_refused(import(path, format), file.refusals.count("*") ? file.refusals.at("*") : file.refusals.at(format));
      EXPECT_EQ(test::snapshot(app.db()), before);
    }
  }
}

TEST_F(CsvFiles, ARowWhoseStartNamesNoTimeRefusesTheWholeFileByItsLine) {
  const std::string before = test::snapshot(app.db());
  const std::string good = "Web,,01/02/2024,09:00,1:00\n";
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
  };
  int n = 0;
  for (const auto& file : files) {
    const std::string path = chosen("bad" + std::to_string(++n) + ".csv", file.content);
    EXPECT_EQ(import(path, file.format, "DD/MM/YYYY"), err(file.refusal)) << file.content;
    EXPECT_EQ(test::snapshot(app.db()), before);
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
      // Its plain "Duration" column; a file without one stores 0 s.
      {"clockify", "MM/DD/YYYY",
       "Project,Description,Start Date,Start Time,Duration\nApp,Plain,03/04/2024,08:00,01:30:00\nApp,Short,03/04/2024,09:00,0:45\n",
       2, "App,Plain,2024-03-04T08:00:00,null,5400,1;App,Short,2024-03-04T09:00:00,null,2700,1"},
      {"clockify", "MM/DD/YYYY", "Project,Description,Start Date,Start Time\nApp,Untimed,03/04/2024,08:00\n", 1,
       "App,Untimed,2024-03-04T08:00:00,null,0,1"},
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
      {"semicolons.csv", semicolons,
       "User;Email;Project;Description;Start date;Start time;Duration / Ann;a@x;Web;x;2024-05-06;09:00;1:00",
       "Error: " + not_commas, ""},
      {"tabs.csv", tabs, "User\tEmail\tProject\tDescription\tStart date\tStart time\tDuration / Ann\ta@x\tWeb\tx\t2024-05-06\t09:00\t1:00",
       "Error: " + not_commas, ""},
      {"spaces.csv", "Project Start date Duration\nWeb 2024-05-06 1:00\n", "Project Start date Duration / Web 2024-05-06 1:00",
       "Error: " + not_commas, ""},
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
      {"toggl", "Project,Start date\r\n\nWeb,03/04/2024\nWeb,someday\nWeb,25/12/2024\nWeb,someday\nWeb,12/25/2024\nWeb,\nWeb,Mar 9\n",
       R"({"date_order":"DD/MM/YYYY","columns":2,"rows":[["Project","Start date"],)"
       R"(["Web","03/04/2024"],["Web","someday"],["Web","25/12/2024"],["Web","someday"],["Web","12/25/2024"]]})"},
      {"harvest", "Date,Project\n03/04/2024,\"A, B\"\n", R"({"date_order":null,"columns":2,"rows":[["Date","Project"],["03/04/2024","A, B"]]})"},
      // The order is decided past the rows shown.
      {"toggl", "Start date\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n1/2/2024\n25/12/2024\n",
       R"({"date_order":"DD/MM/YYYY","columns":1,"rows":[["Start date"],["1/2/2024"],["1/2/2024"],["1/2/2024"],["1/2/2024"],["1/2/2024"]]})"},
      // The header row decides nothing; Generic reads no dates.
      {"toggl", "12/25/2024,Start date\n", R"({"date_order":null,"columns":2,"rows":[["12/25/2024","Start date"]]})"},
      {"generic", "a,b,c,d\n25/12/2024,x,someday,1\n",
       R"({"date_order":null,"columns":4,"rows":[["a","b","c","d"],["25/12/2024","x","someday","1"]]})"},
      {"generic", "a,b," + long_cell + "\n",
       R"({"date_order":null,"columns":3,"rows":[["a","b",")" + std::string(300, 'x') + R"(…"]]})"},
      {"toggl", "\n \n", R"({"date_order":null,"columns":0,"rows":[]})"},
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
  EXPECT_EQ(preview(commas, "toggl"),
            ok(R"({"date_order":null,"columns":100001,"rows":[[)" + [] {
                 std::string cells;
                 for (int i = 0; i < 64; ++i) cells += i ? R"(,"a")" : R"("a")";
                 return cells;
               }() + "]]}"));
  EXPECT_EQ(import(commas, "toggl"), err(R"(This is not a Toggl CSV file: it has no "start date" column)"));
  const std::string far = chosen("far.csv", header + "Start date,Duration\n" + std::string(100000, ',') + "2024-05-06,1:00\n");
  app.db().exec("DELETE FROM time_entries");
  EXPECT_EQ(import(far, "toggl"), ok("1"));
  EXPECT_EQ(entries(), "Imported,,2024-05-06T00:00:00,null,3600,1");
}

TEST_F(CsvFiles, DatesOnlyThePageReadsAreHandedOverAPartAtATime) {
  // 50,002 distinct stamps and one repeated: the first part holds 50,000.
  std::string content = "Project,Start date,Start time,Duration\n";
  for (int i = 0; i < 50002; ++i) content += "Web,stamp " + std::to_string(i) + ",09:00,1:00\n";
  content += "Web,stamp 7,10:00,1:00\nWeb,unread,11:00,1:00\nWeb,2024-05-06,12:00,1:00\n";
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

TEST_F(CsvFiles, OnlyARegularFileChosenInTheOpenDialogIsRead) {
  const std::string path = (dir / "unchosen.csv").string();
  test::write_file(path, "Project,Start date\nWeb,2024-03-04\n");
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
  EXPECT_EQ(shown_rows(preview(link, "toggl")), "Project|Start date / Web|2024-03-04");
  EXPECT_EQ(import(link, "toggl"), ok("1"));
  EXPECT_EQ(entries(), "Web,,2024-03-04T00:00:00,null,0,1");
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
