// The statements that read an entry's day with local_date() and pick the
// newest-first pages by their ids answer exactly what the plain statements
// they stand for answer (date() of the stored time, whole rows sorted), over
// generated data with ties, offsets, times without a zone and times SQLite
// cannot read. In UTC both readings of a day agree; in other zones the page
// statements are compared with the whole-row sort over the same local days.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <random>

#include "model/json.h"
#include "reports/statements.h"
#include "sqlite/stored_time.h"
#include "tests/test_support.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw {
namespace {

// Every row of a statement: each value as its storage class and text.
template <typename... Values>
std::string answer(Database& db, const std::string& sql, const Values&... values) {
  Statement stmt = db.prepare(sql);
  stmt.bind_all(values...);
  std::string out;
  while (stmt.step()) {
    for (int i = 0; i < stmt.column_count(); ++i) {
      out += i > 0 ? "," : ";";
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.handle(), i));
      out += std::to_string(stmt.column_type(i)) + ":" + (text != nullptr ? text : "");
    }
  }
  return out;
}

#define ENTRY_COLUMNS "id, project_id, task_id, description, start_time, end_time, duration, billable"
const std::string kPlainEntriesInRange = "SELECT " ENTRY_COLUMNS
                                         " FROM time_entries WHERE date(start_time) >= date(?1) AND "
                                         "date(start_time) <= date(?2) ORDER BY start_time DESC";
const std::string kPlainLatest = "SELECT " ENTRY_COLUMNS " FROM time_entries ORDER BY start_time DESC LIMIT 100";
const std::string kPlainCountInRange =
    "SELECT COUNT(*) FROM time_entries WHERE date(start_time) >= date(?1) AND date(start_time) <= date(?2)";
const std::string kPlainPageInRange = "SELECT " ENTRY_COLUMNS
                                      " FROM time_entries WHERE date(start_time) >= date(?1) AND "
                                      "date(start_time) <= date(?2) ORDER BY start_time DESC LIMIT ?3 OFFSET ?4";
const std::string kPlainPage = "SELECT " ENTRY_COLUMNS " FROM time_entries ORDER BY start_time DESC LIMIT ?1 OFFSET ?2";
#undef ENTRY_COLUMNS
const std::string kPlainSearch =
    "SELECT te.id, te.project_id, te.description, te.start_time, te.duration, "
    "p.name as project_name, p.color as project_color "
    "FROM time_entries te LEFT JOIN projects p ON te.project_id = p.id "
    "WHERE te.description LIKE ?1 ESCAPE '\\' ORDER BY te.start_time DESC LIMIT ?2";
const std::string kPlainGrid =
    "SELECT p.id, p.name, p.color, t2.id as task_id, t2.name as task_name, "
    "date(te.start_time) as entry_date, COALESCE(SUM(te.duration), 0) as total_seconds "
    "FROM time_entries te JOIN projects p ON te.project_id = p.id LEFT JOIN tasks t2 ON te.task_id = t2.id "
    "WHERE date(te.start_time) >= date(?1) AND date(te.start_time) < date(?1, '+7 days') "
    "GROUP BY p.id, t2.id, date(te.start_time) ORDER BY p.name, t2.name";
const std::string kPlainWeekKey = "SELECT date(?1, 'weekday 0', '-6 days')";
const std::string kPlainEntryWeekLocked =
    "SELECT COUNT(*) FROM time_entries te "
    "JOIN timesheet_locks l ON l.week_start = date(te.start_time, 'weekday 0', '-6 days') WHERE te.id = ?1";
// The cell lookup, the timeline's day and the calendar's range.
const std::string kPlainCell =
    "SELECT id FROM time_entries WHERE project_id = ?1 AND (task_id = ?2 OR (task_id IS NULL AND ?2 IS NULL)) "
    "AND date(start_time) = date(?3) ORDER BY id ASC LIMIT 1";
const std::string kPlainTimeline =
    "SELECT id FROM timeline_events WHERE project_id = ?1 AND date(started_at) = ?2 ORDER BY started_at ASC";
const std::string kPlainCalendar =
    "SELECT ce.id FROM calendar_events ce JOIN calendar_sources cs ON ce.source_id = cs.id "
    "WHERE cs.enabled = 1 AND date(ce.start_time) >= date(?1) AND date(ce.start_time) <= date(?2) "
    "ORDER BY ce.start_time";

// The plain statement with the day read by local_date().
std::string local_days(std::string sql) {
  for (const char* column : {"start_time", "te.start_time", "ce.start_time", "started_at"}) {
    const std::string plain = std::string("date(") + column;
    for (size_t at = sql.find(plain); at != std::string::npos; at = sql.find(plain, at + 6)) {
      if (at > 0 && sql[at - 1] == '_') continue;
      sql.insert(at, "local_");
    }
  }
  return sql;
}

std::string iso(time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

class DayStatements : public test::TrackingTest {
 protected:
  void SetUp() override {
    test::TrackingTest::SetUp();
    Database& db = app.db();
    std::mt19937 random(31);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const char* descriptions[] = {"Review code", "review", "Plan", nullptr, "50% done", "Review"};
    Transaction tx(db);
    db.exec("INSERT INTO calendar_sources (id, name, type, enabled) VALUES (1, 'on', 'ics', 1), (2, 'off', 'ics', 0)");
    Statement entry = db.prepare(
        "INSERT INTO time_entries (project_id, task_id, description, start_time, duration, billable) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 1)");
    Statement event = db.prepare("INSERT INTO timeline_events (project_id, started_at) VALUES (?1, ?2)");
    Statement meeting = db.prepare("INSERT INTO calendar_events (source_id, start_time) VALUES (?1, ?2)");
    for (int i = 0; i < 2000; ++i) {
      // Half-hour steps over twelve days from 2024-03-01 (ties are common), in one of the stored forms.
      const time_t t = 1709251200 + static_cast<time_t>(pick(12 * 48)) * 1800;
      std::string start;
      switch (pick(10)) {
        case 0: case 1: case 2: start = iso(t, "%Y-%m-%dT%H:%M:%S.000Z"); break;
        case 3: start = iso(t, "%Y-%m-%dT%H:%M:%SZ"); break;
        case 4: start = iso(t + 19800, "%Y-%m-%dT%H:%M:%S+05:30"); break;
        case 5: start = iso(t - 28800, "%Y-%m-%dT%H:%M:%S-08:00"); break;
        case 6: start = iso(t, "%Y-%m-%dT%H:%M:%S"); break;
        case 7: start = iso(t, "%Y-%m-%d"); break;
        case 8: start = iso(t, "%Y-%m-%d %H:%M"); break;
        default: {
          const char* odd[] = {"not a date", "", "2024-03-02T24:00:00Z", "2460380.5", "2024-02-31T10:00:00.000Z"};
          start = odd[pick(5)];
        }
      }
      const std::optional<int64_t> task = pick(2) ? std::optional<int64_t>(1) : std::nullopt;
      const char* description = descriptions[pick(6)];
      entry.execute(int64_t{1 + pick(2)}, task,
                    description ? std::optional<std::string>(description) : std::nullopt, start,
                    int64_t{60 * (1 + pick(90))});
      if (i % 4 == 0) event.execute(int64_t{1 + pick(2)}, start);
      if (i % 4 == 1) meeting.execute(int64_t{1 + pick(2)}, start);
    }
    db.exec("INSERT INTO timesheet_locks (week_start) VALUES ('2024-02-26'), ('2024-03-04')");
    tx.commit();
  }

  // The ids of a paged answer of the command, and those of the plain statement.
  std::vector<int64_t> command_page(const std::string& args) {
    std::vector<int64_t> ids;
    const Json page = parse_json(app.ok_call("get_time_entries_paginated", args));
    for (const Json& e : page.at("entries")) {
      ids.push_back(e.at("id").get<int64_t>());
    }
    return ids;
  }
  template <typename... Values>
  std::vector<int64_t> plain_page(const std::string& sql, const Values&... values) {
    std::vector<int64_t> ids;
    Statement stmt = app.db().prepare(sql);
    stmt.bind_all(values...);
    while (stmt.step()) ids.push_back(stmt.get_i64(0));
    return ids;
  }
};

const std::pair<const char*, const char*> kRanges[] = {
    {"2024-03-01", "2024-03-03"}, {"2024-03-05", "2024-03-05"}, {"2024-03-10", "2024-03-31"},
    {"2024-03-04T12:00", "2024-03-06"}, {"someday", "2024-03-31"}, {"2000-01-01", "2099-12-31"}};
const std::pair<int64_t, int64_t> kPages[] = {{50, 0},    {50, 50},  {100, 1900}, {7, 1993}, {50, 1950}, {-1, 1500},
                                              {100, 2100}, {0, 1999}, {10, -5},    {3, 1000}, {1001, 999}, {-1, 0},
                                              {40, 130},  {25, 70}};

TEST_F(DayStatements, InUtcEveryStatementAnswersWhatThePlainOneDid) {
  test::ScopedTimeZone utc("UTC");
  Database& db = app.db();
  namespace sql = tracking::sql;
  for (const auto& [from, to] : kRanges) {
    SCOPED_TRACE(std::string(from) + ".." + to);
    EXPECT_EQ(answer(db, sql::kEntriesInRange, from, to), answer(db, kPlainEntriesInRange, from, to));
    EXPECT_EQ(answer(db, sql::kCountInRange, from, to), answer(db, kPlainCountInRange, from, to));
    for (const auto& [limit, offset] : kPages) {
      EXPECT_EQ(answer(db, sql::kPageInRange, from, to, limit, offset),
                answer(db, kPlainPageInRange, from, to, limit, offset));
    }
    EXPECT_EQ(answer(db, kPlainCalendar, from, to), answer(db, local_days(kPlainCalendar), from, to));
  }
  // The report figures add the entries up in the list's order: they read them with the list's statement.
  EXPECT_STREQ(reports::sql::kRangeEntriesNewestFirst, sql::kEntriesInRange);
  EXPECT_EQ(answer(db, sql::kLatestEntries), answer(db, kPlainLatest));
  for (const auto& [limit, offset] : kPages) {
    EXPECT_EQ(answer(db, sql::kPage, limit, offset), answer(db, kPlainPage, limit, offset)) << limit << " " << offset;
  }
  for (const char* pattern : {"%review%", "%Review code%", "%50\\% done%", "%nothing%"}) {
    for (int64_t limit : {10, 1, 2000, -1}) {
      EXPECT_EQ(answer(db, sql::kSearch, pattern, limit), answer(db, kPlainSearch, pattern, limit)) << pattern;
    }
  }
  for (const char* day : {"2024-02-26", "2024-03-01", "2024-03-04", "2024-03-07", "2024-03-11", "x"}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(answer(db, sql::kTimesheetGrid, day), answer(db, kPlainGrid, day));
    for (int64_t project : {1, 2}) {
      EXPECT_EQ(answer(db, local_days(kPlainCell), project, std::nullopt, day),
                answer(db, kPlainCell, project, std::nullopt, day));
      EXPECT_EQ(answer(db, local_days(kPlainTimeline), project, day), answer(db, kPlainTimeline, project, day));
    }
  }
  // The week of a start the entry commands store is the plain statement's;
  // any other text (30 February, a Julian day number, "") belongs to no week.
  Statement starts = db.prepare("SELECT id, start_time FROM time_entries");
  tracking::WeekCheck weeks(db);
  tracking::LockedEntryCheck entry_locked(db);
  int64_t in_locked_weeks = 0, in_no_week = 0;
  while (starts.step()) {
    const int64_t id = starts.get_i64(0);
    const std::string start = starts.get_text(1);
    const bool a_start = start_instant_ms(start).has_value();
    const std::optional<std::string> week = weeks.key(start);
    EXPECT_EQ(week ? ";3:" + *week : "", a_start ? answer(db, kPlainWeekKey, start) : "") << start;
    const bool locked = entry_locked(id);
    EXPECT_EQ(locked, a_start && answer(db, kPlainEntryWeekLocked, id) == ";1:1") << start;
    in_locked_weeks += locked;
    in_no_week += !a_start;
  }
  EXPECT_GT(in_locked_weeks, 100);  // the data reaches into the locked weeks
  EXPECT_GT(in_no_week, 50);
}

// Pages near the newest entry are picked in one pass, deeper ones by the
// statements, from whichever end is nearer; starts that are no text (SQLite
// orders them by storage class) leave it all to the statements.
TEST_F(DayStatements, PagesAreTheWholeRowSortInEveryZone) {
  const auto latest = [&] {
    std::vector<int64_t> ids;
    for (const Json& e : parse_json(app.ok_call("get_time_entries"))) ids.push_back(e.at("id").get<int64_t>());
    return ids;
  };
  for (const char* zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone scoped(zone);
    Database& db = app.db();
    namespace sql = tracking::sql;
    EXPECT_EQ(answer(db, sql::kLatestEntries), answer(db, kPlainLatest));
    EXPECT_EQ(latest(), plain_page(kPlainLatest));
    for (const auto& [limit, offset] : kPages) {
      SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(offset));
      const std::string args = R"({"limit":)" + std::to_string(limit) + R"(,"offset":)" + std::to_string(offset);
      EXPECT_EQ(command_page(args + "}"), plain_page(kPlainPage, limit, offset));
      for (const auto& [from, to] : kRanges) {
        EXPECT_EQ(command_page(args + R"(,"startDate":")" + from + R"(","endDate":")" + to + "\"}"),
                  plain_page(local_days(kPlainPageInRange), from, to, limit, offset))
            << from << ".." << to;
      }
    }
    for (const char* pattern : {"%review%", "%Plan%"}) {
      EXPECT_EQ(answer(db, sql::kSearch, pattern, int64_t{25}), answer(db, kPlainSearch, pattern, int64_t{25}));
    }
  }

  // Blobs sort before every text in this list; past them, the pages are as before.
  test::ScopedTimeZone utc("UTC");
  app.db().exec("UPDATE time_entries SET start_time = CAST(start_time AS BLOB) WHERE id % 97 = 0");
  const int64_t blobs = std::stoll(test::rows(app.db(), "SELECT COUNT(*) FROM time_entries WHERE typeof(start_time) = 'blob'"));
  EXPECT_EQ(app.call("get_time_entries"), test::err("Invalid column type Blob at index: 4, name: start_time"));
  for (const int64_t offset : {blobs, blobs + 10, blobs + 900, int64_t{1500}}) {
    EXPECT_EQ(command_page(R"({"limit":50,"offset":)" + std::to_string(offset) + "}"),
              plain_page(kPlainPage, int64_t{50}, offset))
        << offset;
  }
}

// ---- Overlaps ----

const std::string kPlainOverlapByText =
    "SELECT te.id FROM time_entries te JOIN projects p ON te.project_id = p.id "
    "WHERE te.end_time IS NOT NULL AND te.start_time < ?2 AND te.end_time > ?1 ORDER BY te.start_time";
// Every row's instants read, nothing narrowed first (?1, ?2 in milliseconds).
const std::string kPlainOverlapByInstant =
    "SELECT te.id FROM time_entries te JOIN projects p ON te.project_id = p.id "
    "WHERE te.end_time IS NOT NULL AND instant_of(te.start_time) < ?2 AND instant_of(te.end_time) > ?1 "
    "ORDER BY te.start_time";

// A time `t` (seconds since 1970) in one of the forms a time is stored or sent in.
std::string stored_form(time_t t, int form) {
  switch (form) {
    case 0: return iso(t, "%Y-%m-%dT%H:%M:%S.000Z");
    case 1: return iso(t, "%Y-%m-%dT%H:%M:%SZ");
    case 2: return iso(t + 19800, "%Y-%m-%dT%H:%M:%S+05:30");
    case 3: return iso(t - 28800, "%Y-%m-%dT%H:%M:%S.5-08:00");
    case 4: return iso(t, "%Y-%m-%dT%H:%M:%S");  // read as a local clock time
    case 5: return iso(t, "%Y-%m-%d");
    case 6: return iso(t, "%Y-%m-%d %H:%M");
    case 7: return iso(t - 86400, "%Y-%m-%dT24:%M:%SZ");
    default: {
      const char* odd[] = {"not a date", "", "10:00", "2460380.5", "2024-02-31T10:00:00.000Z", "-0001-03-05T10:00:00Z"};
      return odd[t % 6];
    }
  }
}

struct OverlapData {
  std::vector<std::pair<std::string, std::string>> windows;
};

// `count` entries from 2024-03-01 over three weeks (Los Angeles changes its
// clocks on the 10th) in half-hour steps, so that many touch each other and
// the windows; `forms` picks the forms of their times and of the windows'.
OverlapData fill_overlaps(Database& db, int count, const std::vector<int>& forms) {
  std::mt19937 random(63);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const auto any_form = [&] { return forms[static_cast<size_t>(pick(static_cast<int>(forms.size())))]; };
  Transaction tx(db);
  Statement insert = db.prepare(
      "INSERT INTO time_entries (project_id, start_time, end_time, duration) VALUES (?1, ?2, ?3, 0)");
  for (int i = 0; i < count; ++i) {
    const time_t start = 1709251200 + static_cast<time_t>(pick(21 * 48)) * 1800;
    const time_t end = start + static_cast<time_t>(pick(12)) * 1800;
    const std::optional<std::string> end_text =
        pick(10) == 0 ? std::nullopt : std::optional<std::string>(stored_form(end, any_form()));
    insert.execute(int64_t{1 + pick(2)}, stored_form(start, any_form()), end_text);
  }
  tx.commit();
  OverlapData data;
  for (int i = 0; i < 60; ++i) {
    const time_t start = 1709251200 + static_cast<time_t>(pick(21 * 48)) * 1800;
    const time_t end = start + static_cast<time_t>(1 + pick(8)) * 1800;
    const auto window_form = [&] {  // a window always names instants
      const int form = any_form();
      return form == 8 ? 0 : form;
    };
    data.windows.emplace_back(stored_form(start, window_form()), stored_form(end, window_form()));
  }
  data.windows.emplace_back("2024-03-01", "2024-03-25");
  data.windows.emplace_back("1970-01-01T00:00:00Z", "9999-12-31T23:59:59Z");
  return data;
}

std::vector<int64_t> overlap_ids(test::App& app, const std::string& start, const std::string& end) {
  std::vector<int64_t> ids;
  for (const Json& e : parse_json(app.ok_call("check_entry_overlap", to_json_text(Json{{"startTime", start}, {"endTime", end}})))) {
    ids.push_back(e.at("id").get<int64_t>());
  }
  return ids;
}

template <typename... Values>
std::vector<int64_t> statement_ids(Database& db, const std::string& sql, const Values&... values) {
  std::vector<int64_t> ids;
  Statement stmt = db.prepare(sql);
  stmt.bind_all(values...);
  while (stmt.step()) ids.push_back(stmt.get_i64(0));
  return ids;
}

int64_t instant(Database& db, const std::string& text) {
  return db.query_value<int64_t>("SELECT instant_of(?1)", text);
}

// The dates that narrow the overlap's scan leave out nothing: the command
// answers what reading every row's instants answers, in every zone, over
// every form (and texts that name no time, and blobs).
TEST(OverlapStatement, AnswersWhatEveryRowsInstantsAnswer) {
  test::App app;
  app.db().exec("INSERT INTO projects (id, name) VALUES (1, 'A'), (2, 'B')");
  const OverlapData data = fill_overlaps(app.db(), 3000, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  app.db().exec("UPDATE time_entries SET start_time = CAST(start_time AS BLOB) WHERE id % 211 = 0");
  for (const char* zone : {"UTC", "America/Los_Angeles", "Pacific/Auckland"}) {
    SCOPED_TRACE(zone);
    test::ScopedTimeZone scoped(zone);
    size_t found = 0;
    for (const auto& [start, end] : data.windows) {
      const auto ids = overlap_ids(app, start, end);
      EXPECT_EQ(ids, statement_ids(app.db(), kPlainOverlapByInstant, instant(app.db(), start), instant(app.db(), end)))
          << start << " " << end;
      found += ids.size();
    }
    EXPECT_GT(found, 1000u);  // the windows do find entries
  }
}

// Where the entries and the window are written alike, the answer is what the
// plain text comparison answered: "Z" texts in every zone, local times in UTC.
TEST(OverlapStatement, TimesWrittenAlikeAnswerAsTheirTextsCompare) {
  const std::pair<int, std::vector<const char*>> forms[] = {
      {0, {"UTC", "America/Los_Angeles", "Pacific/Auckland"}},
      {4, {"UTC"}},
  };
  for (const auto& [form, zones] : forms) {
    test::App app;
    app.db().exec("INSERT INTO projects (id, name) VALUES (1, 'A'), (2, 'B')");
    const OverlapData data = fill_overlaps(app.db(), 2000, {form});
    for (const char* zone : zones) {
      SCOPED_TRACE(std::string(zone) + " form " + std::to_string(form));
      test::ScopedTimeZone scoped(zone);
      for (const auto& [start, end] : data.windows) {
        if (start.size() != data.windows.front().first.size()) continue;  // the two fixed windows
        EXPECT_EQ(overlap_ids(app, start, end), statement_ids(app.db(), kPlainOverlapByText, start, end))
            << start << " " << end;
      }
    }
  }
}

}  // namespace
}  // namespace hw
