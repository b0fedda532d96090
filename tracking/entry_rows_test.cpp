// The Entries screen's reads of many rows at once: the CSV export written to
// the chosen file, and each row's tags and task name.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

// Entries of every kind a cell can hold: names with commas and quotes, text a
// spreadsheet would run, line breaks, a missing project, hours on and beside
// a halfway value, starts with and without a zone (two at the same instant),
// bytes that are not UTF-8 and a start that names no time.
void seed(Database& db) {
  db.exec(
      "PRAGMA foreign_keys = OFF;"
      "INSERT INTO clients (id, name) VALUES (1, 'Acme, \"Inc\"'), (2, 'Café ✓');"
      "INSERT INTO projects (id, name, client_id) VALUES (1, 'Alpha', 1), (2, 'Beta', NULL), (3, '=Gamma', 2);"
      "INSERT INTO tasks (id, project_id, name) VALUES (1, 1, 'Design'), (2, 3, 'Build; ship');"
      "INSERT INTO tags (id, name) VALUES (1, 'urgent'), (2, 'billing'), (3, 'a, b'), (4, '');"
      "INSERT INTO time_entries (id, project_id, task_id, description, start_time, duration, billable) VALUES"
      " (1, 1, 1, 'plain', '2024-03-11T14:00:00.000Z', 3600, 1),"
      " (2, 1, NULL, 'say \"hi\", x', '2024-03-11T13:00:00.000Z', 5400, 0),"
      " (3, 2, NULL, 'two' || char(10) || 'lines' || char(13, 10) || 'here', '2024-03-11T12:00:00.000Z', 450, NULL),"
      " (4, 3, 2, '=SUM(A1)', '2024-03-11T11:00:00.000Z', 54, 1),"
      " (5, 3, NULL, '-5 minutes', '2024-03-11T10:00:00.000Z', 18, 1),"
      " (6, 99, NULL, '@home', '2024-03-11T09:00:00Z', 1350, 1),"
      " (7, 1, NULL, '+1', '2024-03-11T10:00:00+01:00', 0, 1),"
      " (8, 2, NULL, char(9) || 'Tabbed', '2024-03-11T01:30:00.000Z', 3155760000, 1),"
      " (9, 2, NULL, NULL, '2024-03-09T09:00:00', 60, 1),"
      " (10, 1, NULL, 'A' || char(65533) || 'B', '2024-03-08T09:00:00.000Z', 7200, 1),"
      " (11, 2, NULL, 'ünïcödé ✓ 日本', '2024-03-07T09:00:00.000Z', 1, 1),"
      " (12, 2, NULL, 'bad start', 'not a time', 60, 1);"
      "INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1), (1, 2), (2, 3), (3, 4);"
      "PRAGMA foreign_keys = ON;");
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The export's arguments: the path and the filters (empty = not given, project 0 = none).
std::string export_args(const std::string& path, const std::string& start = "", const std::string& end = "",
                        int64_t project = 0) {
  std::string args = R"({"path":)" + quoted(path);
  if (!start.empty()) args += R"(,"startDate":)" + quoted(start);
  if (!end.empty()) args += R"(,"endDate":)" + quoted(end);
  if (project) args += R"(,"projectId":)" + std::to_string(project);
  return args + "}";
}

// The first cell (the date) and the fifth (the description) of each row after
// the header, "date|description", read as CSV (quoted cells may hold line breaks).
std::vector<std::string> dates_and_descriptions(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool in_quotes = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') rows.back().back() += csv[++i];
      else if (c == '"') in_quotes = false;
      else rows.back().back() += c;
    } else if (c == '"') {
      in_quotes = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  std::vector<std::string> found;
  for (size_t r = 1; r < rows.size(); ++r) found.push_back(rows[r].at(0) + "|" + rows[r].at(4));
  return found;
}

class EntriesExport : public ::testing::Test {
 protected:
  void SetUp() override { seed(app.db()); }
  // A path in the folder that the save dialog granted.
  std::string chosen(const std::string& name) {
    const std::string path = (folder / name).string();
    app.windows.chosen_to_write.insert(path);
    return path;
  }

  test::ScopedTimeZone zone{"America/New_York"};
  test::App app;
  test::TempDir folder;
};

// Byte for byte the file the page wrote of the same rows before the export
// was written here (tests/fixtures/entries_export.csv was made by the page's
// own CSV code from these rows under America/New_York).
TEST_F(EntriesExport, WritesEveryEntryAsThePageWroteIt) {
  const std::string path = chosen("all.csv");
  EXPECT_EQ(app.call("export_entries_csv", export_args(path)), ok("null"));
  const auto fixture = std::filesystem::path(HOURWICK_SOURCE_DIR) / "tests/fixtures/entries_export.csv";
  EXPECT_EQ(test::read_file(path), test::read_file(fixture));
}

TEST_F(EntriesExport, WritesTheEntriesTheFiltersSelect) {
  struct Case {
    std::string start, end;
    int64_t project;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      // Local days: 01:30Z on the 11th is the 10th in New York.
      {"2024-03-09", "2024-03-10", 0, {"2024-03-10|'\tTabbed", "2024-03-09|"}},
      {"", "", 3, {"2024-03-11|'=SUM(A1)", "2024-03-11|'-5 minutes"}},
      // Each date is a bound of its own; a start that names no day is left out by either.
      {"2024-03-10", "", 2, {"2024-03-11|two\nlines\r\nhere", "2024-03-10|'\tTabbed"}},
      {"", "2024-03-08", 0, {"2024-03-08|A\xEF\xBF\xBD" "B", "2024-03-07|ünïcödé ✓ 日本"}},
      {"2024-03-11", "2024-03-11", 1, {"2024-03-11|plain", "2024-03-11|say \"hi\", x", "2024-03-11|'+1"}},
      {"2024-03-12", "2024-03-31", 0, {}},
  };
  for (const Case& c : cases) {
    const std::string path = chosen("filtered.csv");
    ASSERT_EQ(app.call("export_entries_csv", export_args(path, c.start, c.end, c.project)), ok("null"));
    const std::string csv = test::read_file(path);
    EXPECT_EQ(dates_and_descriptions(csv), c.rows) << c.start << ".." << c.end << " project " << c.project;
    EXPECT_TRUE(csv.starts_with("Date,Project,Client,Task,Description,Duration (hours),Billable,Tags"));
    EXPECT_FALSE(csv.ends_with("\n"));
  }
}

// Each text as a project name and a description: the cell written for it, as
// the Reports CSV writes its text cells (web/reports/reportFigures.spec.js).
TEST_F(EntriesExport, TextCellsAreWrittenAsTheReportWritesThem) {
  const std::pair<std::string, std::string> cases[] = {
      {R"x(=HYPERLINK("http://x.test","go"))x", R"x("'=HYPERLINK(""http://x.test"",""go"")")x"},
      {"+1+2", R"x("'+1+2")x"},
      {"-2+3+cmd|' /C calc'!A0", R"x("'-2+3+cmd|' /C calc'!A0")x"},
      {"@SUM(A1)", R"x("'@SUM(A1)")x"},
      {"\tlead", "\"'\tlead\""},
      {"\rlead", "\"'\rlead\""},
      {"one\rtwo", "\"one\rtwo\""},
      {"one\ntwo", "\"one\ntwo\""},
      {R"x(say "hi")x", R"x("say ""hi""")x"},
      {"a, b", R"x("a, b")x"},
      {"Plain text", "Plain text"},
      {"12.5", "12.5"},
      {"", ""},
  };
  const std::string path = chosen("cells.csv");
  for (const auto& [text, cell] : cases) {
    app.db().execute("UPDATE projects SET name = ?1 WHERE id = 2", text);
    app.db().execute("UPDATE time_entries SET description = ?1 WHERE id = 9", text);
    ASSERT_EQ(app.call("export_entries_csv", export_args(path, "2024-03-09", "2024-03-09", 2)), ok("null"));
    EXPECT_EQ(test::read_file(path), "Date,Project,Client,Task,Description,Duration (hours),Billable,Tags\n2024-03-09," +
                                         cell + ",,," + cell + ",0.02,Yes,")
        << text;
  }
}

// Only a path chosen in the save dialog is written; a file that cannot be
// written, or rows that cannot be read, answer the failure and leave what the
// path held as it was.
TEST_F(EntriesExport, AFailureAnswersItsReasonAndLeavesTheFileAsItWas) {
  const std::string unchosen = (folder / "unchosen.csv").string();
  EXPECT_EQ(app.call("export_entries_csv", export_args(unchosen)),
            err("Not allowed to write " + unchosen + ": only a file chosen in a save dialog can be written"));
  EXPECT_FALSE(std::filesystem::exists(unchosen));

  const std::string missing_folder = chosen("no-such-folder/out.csv");
  EXPECT_EQ(app.call("export_entries_csv", export_args(missing_folder)),
            err("No such file or directory (os error 2)"));

  const std::string path = chosen("kept.csv");
  test::write_file(path, "earlier");
  app.db().exec("UPDATE time_entries SET duration = 'long' WHERE id = 9");
  EXPECT_EQ(app.call("export_entries_csv", export_args(path)),
            err("Invalid column type Text at index: 6, name: duration"));
  EXPECT_EQ(test::read_file(path), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(EntriesExport, DecorationsAnswerEachRowsTagsByNameAndItsTaskName) {
  EXPECT_EQ(app.call("get_entry_decorations", R"({"ids":[1,4,3,2,404]})"),
            ok(R"([{"id":1,"tag_ids":[2,1],"task_name":"Design"},)"
               R"({"id":4,"tag_ids":[],"task_name":"Build; ship"},)"
               R"({"id":3,"tag_ids":[4],"task_name":null},)"
               R"({"id":2,"tag_ids":[3],"task_name":null},)"
               R"({"id":404,"tag_ids":[],"task_name":null}])"));
  EXPECT_EQ(app.call("get_entry_decorations", R"({"ids":[]})"), ok("[]"));
}

}  // namespace
}  // namespace hw
