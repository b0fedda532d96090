// The statements written for speed answer what the plain statements answer:
// the same rows in the same order, ties included, over generated data with
// instants, offsets, wall-clock times, unreadable times, missing durations and
// rows whose project, task or client is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sqlite3.h>

#include "model/json.h"
#include "model/record.h"
#include "reports/statements.h"
#include "tests/test_support.h"

namespace hw {
namespace {

// The plain statements: a join on all entries, grouped.
constexpr const char* kPlainProfitability =
    "SELECT p.id, p.name, p.color, p.hourly_rate, p.budget_hours, p.budget_amount, c.name as client_name, "
    "COALESCE(SUM(t.duration), 0) as total_seconds FROM projects p LEFT JOIN clients c ON p.client_id = c.id "
    "LEFT JOIN time_entries t ON t.project_id = p.id AND local_date(t.start_time) >= date(?1) "
    "AND local_date(t.start_time) <= date(?2) GROUP BY p.id ORDER BY total_seconds DESC";
constexpr const char* kPlainTaskActuals =
    "SELECT t.id, t.name, t.estimated_hours, t.hourly_rate, COALESCE(SUM(te.duration), 0) as actual_seconds "
    "FROM tasks t LEFT JOIN time_entries te ON te.task_id = t.id WHERE t.project_id = ?1 GROUP BY t.id ORDER BY t.name";

constexpr const char* kPlainRangeTotal =
    "SELECT COALESCE(SUM(duration), 0) FROM time_entries "
    "WHERE local_date(start_time) >= date(?1) AND local_date(start_time) <= date(?2)";
constexpr const char* kPlainRangeByProject =
    "SELECT p.id, p.name, p.color, SUM(t.duration) as total_duration "
    "FROM time_entries t JOIN projects p ON t.project_id = p.id "
    "WHERE local_date(t.start_time) >= date(?1) AND local_date(t.start_time) <= date(?2) "
    "GROUP BY p.id ORDER BY total_duration DESC";

// get_reports as the two plain statements answer it.
test::Reply plain_report(Database& db, const std::string& start, const std::string& end) {
  try {
    const auto total = db.query_value<int64_t>(kPlainRangeTotal, start, end);
    Statement stmt = db.prepare(kPlainRangeByProject);
    stmt.bind_all(start, end);
    JsonWriter w;
    SortedObject report(w);
    report.key("byProject");
    w.begin_array();
    while (stmt.step()) {
      const auto id = stmt.get_i64(0);
      const auto name = stmt.get_text(1), color = stmt.get_text(2);
      const auto seconds = stmt.get_i64(3);
      SortedObject(w).field("color", color).field("name", name).field("project_id", id).field("total_seconds", seconds).end();
    }
    w.end_array();
    report.field("totalSeconds", total).end();
    return test::ok(w.take());
  } catch (const DbError& error) {
    return test::err(error.what());
  }
}

std::string range_args(const std::string& start, const std::string& end) {
  return R"({"startDate":")" + start + R"(","endDate":")" + end + "\"}";
}

// Every row of a statement as text, with its column names.
template <typename... Values>
std::string answer_of(Database& db, const char* sql, const Values&... values) {
  Statement stmt = db.prepare(sql);
  stmt.bind_all(values...);
  std::string text;
  for (int i = 0; i < stmt.column_count(); ++i) text += stmt.column_name(i) + "|";
  while (stmt.step()) {
    text += "\n";
    for (int i = 0; i < stmt.column_count(); ++i) {
      const unsigned char* value = sqlite3_column_text(stmt.handle(), i);
      text += value == nullptr ? "null" : reinterpret_cast<const char*>(value);
      text += "|";
    }
  }
  return text;
}

// Twelve projects (some with equal totals, one whose client is gone), tasks with
// repeated names, and entries over about three months around March 2024.
void generate(Database& db, uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&](uint32_t n) { return static_cast<int64_t>(random() % n); };
  db.exec("PRAGMA foreign_keys = OFF");
  Transaction tx(db);
  db.exec("INSERT INTO clients (id, name) VALUES (1, 'A'), (2, 'B')");
  for (int64_t p = 1; p <= 12; ++p) {
    db.execute("INSERT INTO projects (id, client_id, name, hourly_rate, budget_hours) VALUES (?1, ?2, ?3, ?4, ?5)", p,
               p % 4 == 0 ? std::optional<int64_t>() : std::optional<int64_t>(p % 3 + 1), "P" + std::to_string(p),
               10.0 * p, p % 2 == 0 ? std::optional<double>(50) : std::nullopt);
  }
  for (int64_t t = 1; t <= 20; ++t) {
    db.execute("INSERT INTO tasks (id, project_id, name, estimated_hours) VALUES (?1, ?2, ?3, ?4)", t, 1 + t % 4,
               "T" + std::to_string(t % 3), t % 2 == 0 ? std::optional<double>(t) : std::nullopt);
  }
  const char* forms[] = {"%sT%02d:%02d:00.000Z", "%sT%02d:%02d:00+05:30", "%sT%02d:%02d:00-08:00",
                         "%sT%02d:%02d:00"};
  for (int i = 0; i < 700; ++i) {
    std::string start;
    if (below(40) == 0) {
      // No time, and days that date() keeps as written though they are none.
      const char* odd[] = {"soon", "2024-02-30T10:00:00Z", "2024-02-30T10:00:00", "2024-04-31T10:00:00"};
      start = odd[below(4)];
    } else {
      // Days 2024-02-01 to 2024-04-30, with a gap of a few days in the middle.
      int64_t day = below(90);
      if (day >= 44 && day <= 46) day = 50;
      const std::string date = db.query_value<std::string>("SELECT date('2024-02-01', ?1)", "+" + std::to_string(day) + " days");
      char text[40];
      std::snprintf(text, sizeof text, forms[below(4)], date.c_str(), static_cast<int>(below(24)), static_cast<int>(below(60)));
      start = text;
    }
    std::optional<int64_t> duration;
    if (below(30) != 0) duration = below(5) == 0 ? 3600 : below(20000);
    std::optional<int64_t> task;
    if (below(2) == 0) task = 1 + below(22);  // 21 and 22 are gone
    db.execute("INSERT INTO time_entries (project_id, task_id, start_time, duration) VALUES (?1, ?2, ?3, ?4)",
               1 + below(13), task, start, duration);  // project 13 is gone
  }
  // Around New Year, and days past a month's end next to a week's start
  // ("2023-04-31" is read as Monday, 2023-05-01).
  for (const char* start : {"2024-12-28T10:00:00.000Z", "2024-12-29T23:30:00.000Z", "2024-12-30T12:00:00.000Z",
                            "2024-12-31T23:59:59.999Z", "2025-01-01T00:30:00.000Z", "2025-01-05T12:00:00Z",
                            "2025-01-06T12:00:00.000Z", "2023-04-30T12:00:00.000Z", "2023-04-31T10:00:00.000Z",
                            "2023-04-31T10:00:00", "2023-05-01T10:00:00Z", "2023-05-07T23:00:00.000Z"}) {
    db.execute("INSERT INTO time_entries (project_id, start_time, duration) VALUES (?1, ?2, ?3)", 1 + below(12), start,
               1 + below(5000));
  }
  // Two projects with equal totals in every range, and two without entries.
  db.exec(
      "INSERT INTO projects (id, name, hourly_rate) VALUES (20, 'Q1', 1), (21, 'Q2', 1), (22, 'E1', 1), (23, 'E2', 1);"
      "INSERT INTO time_entries (project_id, start_time, duration) VALUES "
      "(20, '2024-03-05T12:00:00', 3600), (21, '2024-03-05T12:00:00', 3600)");
  tx.commit();
  db.exec("PRAGMA foreign_keys = ON");
}

// The streak as two statements per day: the count of the day's entries, then the day before.
int64_t streak_day_by_day(Database& db, const std::string& today) {
  int64_t streak = 0;
  std::string day = today;
  while (db.query_value<int64_t>("SELECT COUNT(*) FROM time_entries WHERE local_date(start_time) = date(?1)", day) > 0) {
    ++streak;
    day = db.query_value<std::string>("SELECT date(?1, '-1 day')", day);
  }
  return streak;
}

// get_goal_progress as the day's, the week's and the streak's statements answer it.
test::Reply plain_goals(Database& db, const std::string& today) {
  try {
    const auto day = db.query_value<int64_t>(reports::sql::kDayTotal, today);
    const auto week = db.query_value<int64_t>(reports::sql::kWeekTotal, today);
    JsonWriter w;
    SortedObject(w)
        .field("streak_days", streak_day_by_day(db, today))
        .field("today_seconds", day)
        .field("week_seconds", week)
        .end();
    return test::ok(w.take());
  } catch (const DbError& error) {
    return test::err(error.what());
  }
}

TEST(FastStatements, AnswerWhatThePlainOnesAnswer) {
  // In the zone the suite runs in, and in one whose clocks change within the data.
  for (const auto& [zone, seed] : {std::pair{"", 1u}, {"", 2u}, {"Pacific/Auckland", 3u}}) {
    std::optional<test::ScopedTimeZone> in_zone;
    if (*zone) in_zone.emplace(zone);
    test::App app;
    generate(app.db(), seed);
    Database& db = app.db();
    const std::pair<const char*, const char*> ranges[] = {
        {"2024-02-01", "2024-04-30"}, {"2024-03-01", "2024-03-31"}, {"2024-03-10", "2024-03-10"},
        {"2024-03-16", "2024-03-18"}, {"2024-03-05", "2024-03-05"}, {"x", "2024-03-31"},
        {"2024-04-01", "2024-03-01"}, {"2024-03-01T12:00:00+05:00", "2024-03-31T23:00:00-05:00"},
    };
    for (const auto& [start, end] : ranges) {
      EXPECT_EQ(answer_of(db, reports::sql::kProfitability, start, end), answer_of(db, kPlainProfitability, start, end))
          << seed << " " << start << " " << end;
      EXPECT_EQ(answer_of(db, reports::sql::kRangeTotal, start, end), answer_of(db, kPlainRangeTotal, start, end))
          << seed << " " << start << " " << end;
      EXPECT_EQ(answer_of(db, reports::sql::kRangeByProject, start, end), answer_of(db, kPlainRangeByProject, start, end))
          << seed << " " << start << " " << end;
      EXPECT_EQ(app.call("get_reports", range_args(start, end)), plain_report(db, start, end))
          << seed << " " << start << " " << end;
    }
    for (int64_t project = 0; project <= 6; ++project) {
      EXPECT_EQ(answer_of(db, reports::sql::kTaskActuals, project), answer_of(db, kPlainTaskActuals, project))
          << seed << " " << project;
    }
    std::vector<std::string> todays = {"x", "", "2024-03-10T23:30:00.000Z", "2024-03-17T00:30:00+05:30", "2024-02-30",
                                      "2024-04-31"};
    for (int day = 0; day < 95; ++day) {
      todays.push_back(db.query_value<std::string>("SELECT date('2024-01-30', ?1)", "+" + std::to_string(day) + " days"));
    }
    for (const char* more : {"2023-04-28", "2023-04-30", "2023-05-01", "2023-05-03", "2023-05-07", "2023-05-08",
                             "2024-12-29", "2024-12-30", "2024-12-31", "2025-01-01", "2025-01-05", "2025-01-06",
                             "2024-12-31T23:30:00-05:00", "now", "-0001-03-01", "2024-05-01 10:00"}) {
      todays.push_back(more);
    }
    int64_t longest = 0;
    for (const std::string& today : todays) {
      const Json goals = parse_json(app.ok_call("get_goal_progress", R"({"today":")" + today + "\"}"));
      const int64_t streak = streak_day_by_day(db, today);
      EXPECT_EQ(goals.at("streak_days").get<int64_t>(), streak) << seed << " " << today;
      EXPECT_EQ(goals.at("today_seconds").get<int64_t>(), db.query_value<int64_t>(reports::sql::kDayTotal, today))
          << seed << " " << today;
      EXPECT_EQ(goals.at("week_seconds").get<int64_t>(), db.query_value<int64_t>(reports::sql::kWeekTotal, today))
          << seed << " " << today;
      longest = std::max(longest, streak);
    }
    EXPECT_GT(longest, 20) << seed;
    // Where the sums could differ in C++, the report is the statements' own: NULL
    // durations throughout a project, a real duration, sums past 64 bits either
    // way; and a project without a color is the same error.
    const std::string march = range_args("2024-03-01", "2024-03-31");
    for (const char* change :
         {"UPDATE time_entries SET duration = NULL WHERE project_id = 21",
          "UPDATE time_entries SET duration = 9223372036854775000 WHERE project_id = 21",
          "UPDATE time_entries SET duration = -9223372036854775000 WHERE project_id = 21 AND id % 2 = 0",
          "UPDATE projects SET color = NULL WHERE id = 20", "UPDATE time_entries SET duration = 2.5 WHERE project_id = 20"}) {
      db.exec(change);
      EXPECT_EQ(app.call("get_reports", march), plain_report(db, "2024-03-01", "2024-03-31")) << change;
    }
    // So with the goals: a real duration on a day of the week or on another
    // day, NULLs, and sums past 64 bits on the day, in the week and elsewhere.
    const std::string week_day = db.query_value<std::string>(
        "SELECT local_date(start_time) FROM time_entries WHERE local_date(start_time) BETWEEN '2024-03-11' AND "
        "'2024-03-17' ORDER BY id LIMIT 1");
    for (const char* change : {
             "UPDATE time_entries SET duration = 2.5 WHERE local_date(start_time) = '2024-03-12'",
             "UPDATE time_entries SET duration = 7.5 WHERE local_date(start_time) = '2024-02-02'",
             "UPDATE time_entries SET duration = NULL WHERE local_date(start_time) = '2024-03-13'",
             "UPDATE time_entries SET duration = 9223372036854775000 WHERE local_date(start_time) = '2024-03-14'",
             "UPDATE time_entries SET duration = -9223372036854775000 WHERE local_date(start_time) = '2024-03-15' "
             "AND id % 2 = 0",
             "UPDATE time_entries SET duration = 9223372036854775000 WHERE local_date(start_time) = '2024-03-16'",
         }) {
      db.exec(change);
      for (const std::string& today : {std::string("2024-03-12"), std::string("2024-03-14"), std::string("2024-03-15"),
                                       std::string("2024-03-17"), std::string("2024-03-19"), std::string("2024-02-02"),
                                       week_day}) {
        EXPECT_EQ(app.call("get_goal_progress", R"({"today":")" + today + "\"}"), plain_goals(db, today))
            << change << " " << today;
      }
    }
    EXPECT_FALSE(plain_report(db, "2024-03-01", "2024-03-31").ok);
    // A duration that is no whole number makes the sum a real one: the same error as the week's own statement.
    db.exec("UPDATE time_entries SET duration = 1.5 WHERE start_time = '2023-05-01T10:00:00Z'");  // May 1 everywhere
    for (const char* today : {"2023-05-01", "2023-05-05"}) {
      std::string plain;
      try {
        db.query_value<int64_t>(reports::sql::kDayTotal, today);
        db.query_value<int64_t>(reports::sql::kWeekTotal, today);
      } catch (const DbError& error) {
        plain = error.what();
      }
      EXPECT_NE(plain, "") << today;
      EXPECT_EQ(app.call("get_goal_progress", std::string(R"({"today":")") + today + "\"}"), test::err(plain)) << today;
    }
  }
}

// get_reports_for_ranges against get_reports called for each range in turn:
// the same report for every range, null where the range's own call fails.
TEST(FastStatements, ReportsForRangesAnswerEachRangesOwnReport) {
  for (const auto& [zone, seed] : {std::pair{"", 6u}, {"Pacific/Auckland", 7u}}) {
    std::optional<test::ScopedTimeZone> in_zone;
    if (*zone) in_zone.emplace(zone);
    test::App app;
    generate(app.db(), seed);
    Database& db = app.db();
    const std::vector<std::pair<std::string, std::string>> ranges = {
        {"2024-02-01", "2024-04-30"}, {"2024-03-01", "2024-03-31"}, {"2024-03-10", "2024-03-10"},
        {"2024-03-16", "2024-03-18"}, {"2024-03-05", "2024-03-05"}, {"x", "2024-03-31"},
        {"2024-04-01", "2024-03-01"}, {"2024-03-01T12:00:00+05:00", "2024-03-31T23:00:00-05:00"},
        {"2023-04-30", "2023-05-01"}, {"2024-12-29", "2025-01-05"}, {"", ""}};
    std::string args = R"({"ranges":[)";
    for (const auto& [start, end] : ranges) {
      args += (args.back() == '[' ? "" : ",") + std::string(R"({"startDate":")") + start + R"(","endDate":")" + end + "\"}";
    }
    args += "]}";
    const auto both = [&](const std::string& what) {
      const test::Reply batch = app.call("get_reports_for_ranges", args);
      ASSERT_TRUE(batch.ok) << what << ": " << batch.text;
      std::string expected = "[";
      for (const auto& [start, end] : ranges) {
        const test::Reply one = app.call("get_reports", range_args(start, end));
        expected += (expected.size() > 1 ? "," : "") + (one.ok ? one.text : std::string("null"));
      }
      EXPECT_EQ(batch.text, expected + "]") << seed << " " << what;
    };
    both("as generated");
    for (const char* change :
         {"UPDATE time_entries SET duration = NULL WHERE project_id = 21",
          "UPDATE time_entries SET duration = 9223372036854775000 WHERE project_id = 21",
          "UPDATE time_entries SET duration = -9223372036854775000 WHERE project_id = 21 AND id % 2 = 0",
          "UPDATE projects SET color = NULL WHERE id = 20", "UPDATE time_entries SET duration = 2.5 WHERE project_id = 20",
          "PRAGMA foreign_keys = OFF; UPDATE time_entries SET project_id = 'x' WHERE id = 9"}) {
      db.exec(change);
      both(change);
    }
  }
  test::App app;
  EXPECT_FALSE(app.call("get_reports_for_ranges", R"({"ranges":[{"startDate":"2024-01-01"}]})").ok);
}

// get_project_budget_statuses against get_project_budget_status called for
// each project in turn: the same answer for every project it answers, in the
// order asked, and no project whose own call fails.
std::string statuses_one_by_one(test::App& app, const std::vector<int64_t>& ids, const std::string& today) {
  std::string out = "{";
  std::set<int64_t> seen;
  for (const int64_t id : ids) {
    if (!seen.insert(id).second) continue;
    const test::Reply one = app.call("get_project_budget_status", R"({"projectId":)" + test::n(id) + R"(,"today":")" + today + "\"}");
    if (!one.ok) continue;
    out += (out.size() > 1 ? ",\"" : "\"") + test::n(id) + "\":" + one.text;
  }
  return out + "}";
}

TEST(FastStatements, BudgetStatusesAnswerEachProjectsOwnStatus) {
  for (const auto& [zone, seed] : {std::pair{"", 4u}, {"Pacific/Auckland", 5u}}) {
    std::optional<test::ScopedTimeZone> in_zone;
    if (*zone) in_zone.emplace(zone);
    test::App app;
    generate(app.db(), seed);
    Database& db = app.db();
    // Projects asked for out of order and twice, one without entries, and ones that are gone.
    const std::vector<int64_t> ids = {12, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 3, 13, 20, 21, 22, 9999};
    std::string list = "[";
    for (const int64_t id : ids) list += (list.size() > 1 ? "," : "") + test::n(id);
    list += "]";
    const auto both = [&](const std::string& today, const std::string& what) {
      const test::Reply batch = app.call("get_project_budget_statuses", R"({"projectIds":)" + list + R"(,"today":")" + today + "\"}");
      ASSERT_TRUE(batch.ok) << what << " " << today << ": " << batch.text;
      EXPECT_EQ(batch.text, statuses_one_by_one(app, ids, today)) << seed << " " << what << " " << today;
    };
    for (const char* today : {"2024-03-05", "2024-03-18", "2024-03-19", "2024-04-30", "2024-02-01", "2025-01-06",
                              "2024-03-18T23:30:00-05:00", "x", "", "2024-02-30"}) {
      both(today, "as generated");
    }
    // Where a sum in C++ could differ, the project is answered by its own statements:
    // NULL, real and text durations, sums past 64 bits either way, a project id that is no integer.
    for (const char* change : {"UPDATE time_entries SET duration = NULL WHERE project_id = 2",
                               "UPDATE time_entries SET duration = 2.5 WHERE project_id = 4 AND id % 3 = 0",
                               "UPDATE time_entries SET duration = 'soon' WHERE project_id = 6 AND id % 4 = 0",
                               "UPDATE time_entries SET duration = 9223372036854775000 WHERE project_id = 8",
                               "UPDATE time_entries SET duration = -9223372036854775000 WHERE project_id = 10 AND id % 2 = 0",
                               "PRAGMA foreign_keys = OFF; UPDATE time_entries SET project_id = 'x' WHERE id = 7"}) {
      db.exec(change);
      for (const char* today : {"2024-03-18", "2024-04-30"}) both(today, change);
    }
  }
}

}  // namespace
}  // namespace hw
