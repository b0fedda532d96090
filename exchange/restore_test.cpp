// The restore of a backup document, clearing all data and the import of time
// entries, through the real dispatcher (and the headless runner where a killed
// process or a hostile request line matters). A clear killed part-way or on a
// full disk: clear_test.cpp.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/backup_document.h"
#include "exchange/restore.h"
#include "model/json.h"
#include "model/records.h"
#include "tests/test_support.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using test::err;
using test::n;
using test::ok;
using test::rows;

std::string counts(int clients, int entries, int projects, int tags, int tasks) {
  return R"({"clients":)" + std::to_string(clients) + R"(,"entries":)" + std::to_string(entries) +
         R"(,"projects":)" + std::to_string(projects) + R"(,"tags":)" + std::to_string(tags) + R"(,"tasks":)" +
         std::to_string(tasks) + "}";
}

// The table each reference names.
const std::map<std::string, std::string> kReferences = {
    {"client_id", "clients"},     {"project_id", "projects"},    {"task_id", "tasks"},
    {"invoice_id", "invoices"},   {"entry_id", "time_entries"},  {"tag_id", "tags"},
    {"time_entry_id", "time_entries"}, {"source_id", "calendar_sources"}};

// Tables whose rows a second restore does not add again.
bool kept_once(const std::string& table) { return table == "tags" || table == "timesheet_locks" || table == "settings"; }

// A document's rows with the ids left out and every reference written as the
// rank (by id) of the row it names. With `half` 1 or 2, only the first or the
// second half (by id) of each table that a second restore doubles, its
// references ranked within that half; a reference outside it shows as "outside".
Json canonical(const Json& doc, int half = 0) {
  std::map<std::string, std::map<int64_t, int64_t>> rank;  // table -> id -> rank
  for (const auto& [table, table_rows] : doc.items()) {
    std::vector<int64_t> ids;
    for (const Json& row : table_rows) {
      if (row.contains("id")) ids.push_back(row.at("id").get<int64_t>());
    }
    std::sort(ids.begin(), ids.end());
    size_t from = 0, to = ids.size();
    if (half != 0 && !kept_once(table)) {
      from = half == 1 ? 0 : ids.size() / 2;
      to = half == 1 ? ids.size() / 2 : ids.size();
    }
    for (size_t i = from; i < to; ++i) rank[table][ids[i]] = static_cast<int64_t>(i - from + 1);
  }
  Json out = Json::object();
  for (const auto& [table, table_rows] : doc.items()) {
    Json list = Json::array();
    for (const Json& row : table_rows) {
      if (row.contains("id") && !rank[table].count(row.at("id").get<int64_t>())) continue;
      // A row without an id (an entry's tag) belongs to the half of its entry.
      if (!row.contains("id") && row.contains("entry_id") && !rank["time_entries"].count(row.at("entry_id").get<int64_t>())) continue;
      Json copy = Json::object();
      for (const auto& [key, value] : row.items()) {
        if (key == "id") continue;
        auto ref = kReferences.find(key);
        if (ref != kReferences.end() && value.is_number_integer()) {
          const auto& ranks = rank[ref->second];
          auto it = ranks.find(value.get<int64_t>());
          copy[key] = it == ranks.end() ? Json("outside") : Json(it->second);
        } else {
          copy[key] = value;
        }
      }
      list.push_back(copy);
    }
    out[table] = list;
  }
  return out;
}

// A world with every table filled.
void fill_every_table(test::App& app) {
  test::World world(app.db());
  app.db().exec(
      "INSERT INTO calendar_sources (name, type, url, sync_interval, enabled) VALUES ('Work', 'ics', 'u', 30, 1);"
      "INSERT INTO calendar_events (source_id, uid, summary, start_time, duration) VALUES (1, 'e1', 'Call', "
      "'2024-03-04T10:00:00Z', 1800);"
      "INSERT INTO timesheet_locks (week_start) VALUES ('2024-03-04');"
      "UPDATE projects SET hourly_rate = 80, budget_hours = 10, archived = 1 WHERE name = 'PA2';"
      "UPDATE projects SET hourly_rate = 50, budget_amount = 500 WHERE name = 'PA';"
      "UPDATE expenses SET amount = 12.5;"
      "UPDATE time_entries SET description = 'Fix the API', billable = 0 WHERE id = 2;"
      "INSERT INTO settings (key, value) VALUES ('backup_path', '/b');");
}

// The backup document of a database with every table filled, and what the
// restore makes of it, of it with every number but the ids and references null
// and of it with those numbers written as texts, against the answers recorded
// in tests/fixtures/ (HOURWICK_RECORD_BACKUP=1 writes them).
TEST(Restore, EveryTableAsRecorded) {
  test::App app;
  fill_every_table(app);
  app.db().exec(
      "UPDATE invoice_payments SET created_at = '2024-03-05 10:00:00';"
      "UPDATE recurring_invoices SET created_at = '2024-03-06 11:00:00';"
      "UPDATE timesheet_locks SET locked_at = '2024-03-07 12:00:00';");
  const std::string exported = app.ok_call("export_data");
  auto other_values = [](const Json& doc, auto change) {
    Json out = doc;
    for (auto& [table, table_rows] : out.items()) {
      for (Json& row : table_rows) {
        for (auto& [key, value] : row.items()) {
          if (key != "id" && !kReferences.count(key) && value.is_number()) value = change(value);
        }
      }
    }
    return out;
  };
  auto restored = [](const Json& doc) {
    test::App fresh;
    fresh.db().exec("DELETE FROM settings");
    const std::string counted = fresh.ok_call("import_json_data", R"({"data":)" + to_json_text(doc) + "}");
    return counted + "\n" + fresh.ok_call("export_data");
  };
  const Json doc = parse_json(exported);
  const std::string text =
      "== exported\n" + exported + "\n== restored\n" + restored(doc) + "\n== nulled\n" +
      restored(other_values(doc, [](const Json&) { return Json(nullptr); })) + "\n== numbers as texts\n" +
      restored(other_values(doc, [](const Json&) { return Json("7"); })) +
      "\n";
  const fs::path fixture = fs::path(HOURWICK_SOURCE_DIR) / "tests/fixtures/every_table_backup.txt";
  if (std::getenv("HOURWICK_RECORD_BACKUP") != nullptr) test::write_file(fixture, text);
  EXPECT_EQ(text, test::read_file(fixture));
}

// The invoices' field table with one column more, and nothing else.
struct WiderInvoice : Invoice {
  OptText purchase_order;
};

}  // namespace

template <>
struct RecordInfo<WiderInvoice> {
  static constexpr std::string_view name = "WiderInvoice";
  static constexpr std::string_view table = "invoices";
  static constexpr auto fields = std::tuple_cat(
      RecordInfo<Invoice>::fields, std::make_tuple(Field{"purchase_order", &WiderInvoice::purchase_order}));
  static constexpr auto stored_only = RecordInfo<Invoice>::stored_only;
};

namespace {

// A column added to a field table is written into the backup document and
// read back by the restore, with no other change; every other value stays.
TEST(Restore, AColumnAddedToAFieldTableIsBackedUpAndRestored) {
  test::App app;
  fill_every_table(app);
  app.db().exec(
      "ALTER TABLE invoices ADD COLUMN purchase_order TEXT;"
      "UPDATE invoices SET purchase_order = 'PO-' || id;");
  std::vector<TableInfo> stored = stored_tables();
  for (TableInfo& table : stored) {
    if (table.name == RecordInfo<Invoice>::table) table = describe_table<WiderInvoice>();
  }
  std::string text;
  exchange::write_backup_document(app.db(), exchange::Layout::Compact, text, {}, exchange::document_tables(stored));
  Json doc = parse_json(text);
  ASSERT_EQ(doc.at("invoices").size(), 2u);
  EXPECT_EQ(doc.at("invoices")[1].at("purchase_order"), "PO-2");
  Json without = doc;
  for (Json& row : without.at("invoices")) row.erase("purchase_order");
  EXPECT_EQ(without, parse_json(app.ok_call("export_data")));

  test::App fresh;
  fresh.db().exec("ALTER TABLE invoices ADD COLUMN purchase_order TEXT");
  EXPECT_EQ(exchange::restore_document(fresh.db(), doc, stored), counts(2, 3, 3, 2, 2));
  EXPECT_EQ(rows(fresh.db(), "SELECT invoice_number, purchase_order FROM invoices ORDER BY id"), "INV-A,PO-1;INV-B,PO-2");
}

TEST(Restore, ValueKindsAndDefaults) {
  test::App app;
  const struct {
    std::string data, answer, query, rows;
  } cases[] = {
      {R"({"projects":[{"name":"Only"}]})", counts(0, 0, 1, 0, 0),
       "SELECT color, hourly_rate, archived, client_id FROM projects WHERE name = 'Only'", "#F59E0B,0.0,0,null"},
      {R"({"projects":[{"name":"A1","archived":true},{"name":"A2","archived":1},{"name":"A3","archived":0},)"
       R"({"name":"A4","archived":1.0},{"name":"A5","archived":"1"}]})",
       counts(0, 0, 5, 0, 0), "SELECT name, archived FROM projects WHERE name LIKE 'A_' ORDER BY name",
       "A1,1;A2,1;A3,0;A4,0;A5,0"},
      {R"({"tags":[{"name":"plain"}]})", counts(0, 0, 0, 1, 0), "SELECT color FROM tags WHERE name = 'plain'",
       "#6B7280"},
      {R"({"projects":[{"id":7,"name":"E"}],"time_entries":[{"project_id":7,"start_time":"s1","duration":90.5},)"
       R"({"project_id":7,"start_time":"s2","duration":90},{"project_id":7,"start_time":""},{"start_time":"s3"}]})",
       counts(0, 2, 1, 0, 0),
       "SELECT p.name, e.start_time, e.duration, e.billable, e.task_id FROM time_entries e "
       "JOIN projects p ON p.id = e.project_id ORDER BY e.id",
       "E,s1,0,1,null;E,s2,90,1,null"},
      {R"({"calendar_sources":[{"name":"C"}]})", counts(0, 0, 0, 0, 0),
       "SELECT type, sync_interval, enabled, url FROM calendar_sources", ",3600,1,null"},
      {R"({"projects":[{"id":1,"name":"R"}],"recurring_entries":[{"project_id":1,"recurrence_rule":"daily",)"
       R"("enabled":4294967297}]})",
       counts(0, 0, 1, 0, 0), "SELECT time_of_day, mode, enabled, duration FROM recurring_entries", "null,null,1,0"},
      {R"({"clients":[{"name":""},{"name":7},{"email":"x"}]})", counts(0, 0, 0, 0, 0), "SELECT COUNT(*) FROM clients",
       "0"},
      {R"({"settings":[{"key":"theme_mode","value":"light"},{"key":"no_value"},{"key":"odd","value":5}]})",
       counts(0, 0, 0, 0, 0), "SELECT key, value FROM settings WHERE key IN ('theme_mode', 'no_value', 'odd')",
       "theme_mode,light"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.call("import_json_data", R"({"data":)" + c.data + "}"), ok(c.answer)) << c.data;
    EXPECT_EQ(rows(app.db(), c.query), c.rows) << c.data;
  }
  // A data that is not an object, or holds no table, changes nothing.
  const std::string before = test::snapshot(app.db());
  for (const std::string data : {R"([1,2])", R"("x")", R"({"clients":{"name":"x"},"other":[1]})", "null"}) {
    EXPECT_EQ(app.call("import_json_data", R"({"data":)" + data + "}"), ok(counts(0, 0, 0, 0, 0))) << data;
  }
  EXPECT_EQ(test::snapshot(app.db()), before);
}

// Counts are rows really inserted; a tag whose name exists is that tag, so the
// entries' tags of the document still land on it.
TEST(Restore, TagsOfAnExistingNameCountOnceAndKeepTheirEntries) {
  test::App app;
  const int64_t existing = test::insert(app.db(), "INSERT INTO tags (name, color) VALUES ('a', '#000000')");
  EXPECT_EQ(app.call("import_json_data",
                     R"({"data":{"tags":[{"id":1,"name":"a"},{"id":2,"name":"a"},{"id":3,"name":"b"}],)"
                     R"("projects":[{"id":1,"name":"P"}],"time_entries":[{"id":1,"project_id":1,"start_time":"s"}],)"
                     R"("entry_tags":[{"entry_id":1,"tag_id":2},{"entry_id":1,"tag_id":3}]}})"),
            ok(counts(0, 1, 1, 1, 0)));
  EXPECT_EQ(rows(app.db(), "SELECT name, color FROM tags ORDER BY id"), "a,#000000;b,#6B7280");
  EXPECT_EQ(rows(app.db(), "SELECT t.name FROM entry_tags et JOIN tags t ON t.id = et.tag_id ORDER BY t.name"),
            "a;b");
  EXPECT_EQ(rows(app.db(), "SELECT tag_id FROM entry_tags WHERE tag_id = " + n(existing)), n(existing));
}

// Exported, cleared and restored: the same rows, every reference naming the row
// it named. Restored again over them: every row twice (unique ones aside), each
// copy pointing at its own copies.
TEST(Restore, RoundTripThroughAClearedDatabase) {
  test::App app;
  fill_every_table(app);
  const Json exported = parse_json(app.ok_call("export_data"));
  const std::string totals =
      "SELECT c.name, p.name, COALESCE(t.name, '-'), SUM(e.duration), SUM(e.billable), "
      "(SELECT GROUP_CONCAT(tg.name) FROM entry_tags et JOIN tags tg ON tg.id = et.tag_id WHERE et.entry_id = MIN(e.id)) "
      "FROM time_entries e JOIN projects p ON p.id = e.project_id LEFT JOIN clients c ON c.id = p.client_id "
      "LEFT JOIN tasks t ON t.id = e.task_id GROUP BY e.id ORDER BY e.id";
  const std::string before_totals = rows(app.db(), totals);

  EXPECT_EQ(app.call("clear_all_data"), ok("null"));
  EXPECT_EQ(app.call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"), ok(counts(2, 3, 3, 2, 2)));
  const Json restored = parse_json(app.ok_call("export_data"));
  EXPECT_NE(restored.at("clients")[0].at("id"), exported.at("clients")[0].at("id"));  // new ids...
  EXPECT_EQ(canonical(restored), canonical(exported));                               // ...the same rows
  EXPECT_EQ(rows(app.db(), totals), before_totals);

  EXPECT_EQ(app.call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"), ok(counts(2, 3, 3, 0, 2)));
  const Json doubled = parse_json(app.ok_call("export_data"));
  for (const auto& [table, table_rows] : exported.items()) {
    const size_t times = kept_once(table) ? 1 : 2;
    EXPECT_EQ(doubled.at(table).size(), times * table_rows.size()) << table;
  }
  EXPECT_EQ(canonical(doubled, 1), canonical(exported));
  EXPECT_EQ(canonical(doubled, 2), canonical(exported));
}

// Each table's last row id.
std::map<std::string, std::string> last_row_ids(Database& db) {
  std::map<std::string, std::string> last;
  Statement tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  while (tables.step()) {
    last[tables.get_text(0)] = rows(db, "SELECT COALESCE(MAX(rowid), 0) FROM " + tables.get_text(0));
  }
  return last;
}

// The rows stored up to those ids, as text.
std::string rows_up_to(Database& db, const std::map<std::string, std::string>& last) {
  std::string text;
  for (const auto& [table, id] : last) {
    text += table + ": " + rows(db, "SELECT * FROM " + table + " WHERE rowid <= " + id + " ORDER BY rowid") + "\n";
  }
  return text;
}

// Restored into a database that holds data, a reference to an id that the
// document does not hold names nothing: it is NULL where the column admits it,
// and a row that needs it is skipped. No stored row gains or loses anything.
// (The world's last ids: client 2, project 3, task 2, entry 3, tag 2, invoice 2,
// line 5, payment 2.)
TEST(Restore, ReferencesOutsideTheDocumentNameNothing) {
  const std::string client = R"("clients":[{"id":7,"name":"New"}],)";
  const std::string invoice = client + R"("invoices":[{"id":1,"client_id":7,"invoice_number":"R-1"}],)";
  const std::string project = R"("projects":[{"id":9,"name":"NewP"}],)";
  const struct {
    std::string what, data, answer, query, rows;
  } cases[] = {
      {"a line", invoice + R"("invoice_items":[{"invoice_id":2,"description":"stray"},)"
                           R"({"invoice_id":1,"description":"kept","time_entry_id":1}]})",
       counts(1, 0, 0, 0, 0), "SELECT invoice_id, description, time_entry_id FROM invoice_items WHERE id > 5",
       "3,kept,null"},
      {"a payment", invoice + R"("invoice_payments":[{"invoice_id":2,"amount":5,"date":"d"},)"
                              R"({"invoice_id":1,"amount":7,"date":"d"}]})",
       counts(1, 0, 0, 0, 0), "SELECT invoice_id, amount FROM invoice_payments WHERE id > 2", "3,7.0"},
      {"an entry", project + R"("time_entries":[{"project_id":1,"start_time":"s1"},)"
                             R"({"project_id":9,"task_id":1,"start_time":"s2"}]})",
       counts(0, 1, 1, 0, 0), "SELECT project_id, task_id, start_time FROM time_entries WHERE id > 3", "4,null,s2"},
      {"a task", project + R"("tasks":[{"project_id":1,"name":"stray"},{"project_id":9,"name":"kept"}]})",
       counts(0, 0, 1, 0, 1), "SELECT project_id, name FROM tasks WHERE id > 2", "4,kept"},
      {"a project", R"("projects":[{"id":3,"name":"Q","client_id":1}]})", counts(0, 0, 1, 0, 0),
       "SELECT name, client_id FROM projects WHERE id > 3", "Q,null"},
      {"an entry's tag", project + R"("tags":[{"id":5,"name":"new"}],"time_entries":[{"id":1,"project_id":9,)"
                                   R"("start_time":"s"}],"entry_tags":[{"entry_id":1,"tag_id":1},)"
                                   R"({"entry_id":2,"tag_id":5},{"entry_id":1,"tag_id":5}]})",
       counts(0, 1, 1, 1, 0), "SELECT entry_id, tag_id FROM entry_tags WHERE entry_id > 3", "4,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::App app;
    test::World world(app.db());
    const auto last = last_row_ids(app.db());
    const std::string before = rows_up_to(app.db(), last);
    EXPECT_EQ(app.call("import_json_data", R"({"data":{)" + c.data + "}"), ok(c.answer));
    EXPECT_EQ(rows(app.db(), c.query), c.rows);
    EXPECT_EQ(rows_up_to(app.db(), last), before);
    EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM entry_tags WHERE rowid > " + last.at("entry_tags") +
                                 " AND entry_id <= " + last.at("time_entries")),
              "0");
  }
}

// A refused row of the first tables undoes the whole restore.
TEST(Restore, RefusedProjectUndoesEverything) {
  test::App app;
  test::World world(app.db());
  app.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON projects WHEN NEW.name = 'p3' "
                "BEGIN SELECT RAISE(ABORT, 'project refused'); END");
  const std::string before = test::snapshot(app.db());
  EXPECT_EQ(app.call("import_json_data",
                     R"({"data":{"clients":[{"id":1,"name":"X"}],"tags":[{"name":"new"}],)"
                     R"("projects":[{"name":"p1"},{"name":"p2","client_id":1},{"name":"p3","client_id":1}]}})"),
            err("project refused"));
  EXPECT_EQ(test::snapshot(app.db()), before);
  EXPECT_FALSE(app.db().in_transaction());
}

TEST(ClearAllData, EmptiesEveryTableButTheSettings) {
  test::App app;
  EXPECT_EQ(app.call("clear_all_data"), ok("null"));
  fill_every_table(app);
  const std::string settings = rows(app.db(), "SELECT key, value FROM settings ORDER BY key");
  const int64_t last_client = app.db().query_value<int64_t>("SELECT MAX(id) FROM clients");
  EXPECT_EQ(app.call("clear_all_data"), ok("null"));
  Statement tables = app.db().prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  while (tables.step()) {
    const std::string table = tables.get_text(0);
    if (table != "settings") {
      EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM " + table), "0") << table;
    }
  }
  EXPECT_EQ(rows(app.db(), "SELECT key, value FROM settings ORDER BY key"), settings);
  const int64_t client = std::stoll(app.ok_call("create_client", R"({"client":{"name":"After"}})"));
  EXPECT_GT(client, last_client);
}

TEST(ImportEntries, RowsFindOrCreateTheirProject) {
  test::App app;
  app.db().exec(
      "INSERT INTO projects (id, name, hourly_rate, color) VALUES (1, 'Old', 50, '#111111');"
      "INSERT INTO timesheet_locks (week_start) VALUES ('2025-03-03');");
  EXPECT_EQ(app.call("import_entries",
                     R"({"entries":[{"project":"New","description":"a","start_time":"2025-03-07T09:00:00",)"
                     R"("duration":3600},{"project":"New","start_time":"2025-03-07T11:00:00","duration":90.5},)"
                     R"({"project":"New","duration":60},{"project":"Old","start_time":"2025-03-04T09:00:00",)"
                     R"("end_time":"2025-03-04T10:00:00","duration":3600,"billable":0},)"
                     R"({"start_time":"2025-03-08T09:00:00"},{"project":5,"start_time":"2025-03-08T10:00:00"},7]})"),
            ok("5"));
  EXPECT_EQ(rows(app.db(), "SELECT id, name, hourly_rate, color, archived, client_id FROM projects ORDER BY id"),
            "1,Old,50.0,#111111,0,null;2,New,0.0,#F59E0B,0,null;3,Imported,0.0,#F59E0B,0,null");
  EXPECT_EQ(rows(app.db(), "SELECT project_id, description, start_time, end_time, duration, billable, task_id "
                           "FROM time_entries ORDER BY id"),
            "2,a,2025-03-07T09:00:00,null,3600,1,null;2,,2025-03-07T11:00:00,null,0,1,null;"
            "1,,2025-03-04T09:00:00,2025-03-04T10:00:00,3600,0,null;3,,2025-03-08T09:00:00,null,0,1,null;"
            "3,,2025-03-08T10:00:00,null,0,1,null");

  // A failure on the third row leaves no entry and no project behind.
  app.db().exec(
      "CREATE TRIGGER refuse_third BEFORE INSERT ON time_entries WHEN NEW.description = 'third' "
      "BEGIN SELECT RAISE(ABORT, 'third row refused'); END");
  const std::string before = test::snapshot(app.db());
  EXPECT_EQ(app.call("import_entries",
                     R"({"entries":[{"project":"Newer","start_time":"s1"},{"project":"Newest","start_time":"s2"},)"
                     R"({"project":"Old","start_time":"s3","description":"third"}]})"),
            err("third row refused"));
  EXPECT_EQ(test::snapshot(app.db()), before);
  EXPECT_FALSE(app.db().in_transaction());
}

// ---- Killed processes and hostile requests ----

fs::path journal_of(const fs::path& data_dir) { return data_dir / "timetracker.db-journal"; }

// Waits (up to 30 s) until the rollback journal exists, then kills the runner.
bool kill_once_writing(test::Runner& runner) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = fs::exists(journal_of(runner.data_dir()));
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  runner.kill();
  return seen;
}

std::string integrity(Database& db) { return rows(db, "PRAGMA integrity_check"); }

TEST(RestoreKilled, LeavesTheOldStateOrTheNewOne) {
  std::string document;
  {
    test::App source;
    source.db().exec(
        "INSERT INTO clients (name) VALUES ('C');"
        "INSERT INTO projects (client_id, name) VALUES (1, 'P');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO time_entries (project_id, description, start_time, duration) "
        "SELECT 1, 'entry ' || i, '2025-03-07T09:00:00.000Z', i FROM n;");
    document = R"({"data":)" + source.ok_call("export_data") + "}";
  }
  test::TempDir copy;
  test::Runner runner;
  ASSERT_EQ(runner.call("import_json_data", R"({"data":{"clients":[{"name":"Old"}]}})"), ok(counts(1, 0, 0, 0, 0)));
  fs::copy(runner.data_dir(), copy / "data", fs::copy_options::recursive);
  std::string old_state, new_state;
  {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    old_state = test::snapshot(db);
  }
  {
    test::Runner unkilled(copy / "data");
    ASSERT_EQ(unkilled.call("import_json_data", document), ok(counts(1, 20000, 1, 0, 0)));
  }
  {
    Database db = Database::open((copy / "data" / "timetracker.db").string());
    new_state = test::snapshot(db);
  }

  runner.send(R"(["import_json_data",)" + document + "]");
  EXPECT_TRUE(kill_once_writing(runner));
  Database db = Database::open((runner.data_dir() / "timetracker.db").string());
  EXPECT_EQ(integrity(db), "ok");
  const std::string after = test::snapshot(db);
  EXPECT_TRUE(after == old_state || after == new_state);
}

// Each hostile request answers its counts with every row in place, or an error
// with nothing written; the runner stays up for the next call.
TEST(HostileImports, AnsweredWithoutHarm) {
  test::Runner runner;
  const std::string big(10 * 1024 * 1024, 'd');
  std::string many = R"(["import_entries",{"entries":[)";
  for (int i = 0; i < 200000; ++i) many += std::string(i ? "," : "") + R"({"project":"P","start_time":"s)" + std::to_string(i) + "\"}";
  many += "]}]";
  const struct {
    std::string line, answer_start, query, rows;
  } cases[] = {
      {R"(["import_json_data",{"data":{"clients":[{"name":"a"})", R"({"err":"invalid request line:)",
       "SELECT COUNT(*) FROM clients", "0"},
      {"[\"import_json_data\",{\"data\":{\"clients\":[{\"name\":\"\xff\"}]}}]", R"({"err":"invalid request line:)",
       "SELECT COUNT(*) FROM clients", "0"},
      {R"(["import_json_data",{"data":{"projects":[{"id":1,"name":"Big"}],"time_entries":[{"project_id":1,)"
       R"("start_time":"s","description":")" + big + "\"}]}}]",
       R"({"ok":{"clients":0,"entries":1,"projects":1,"tags":0,"tasks":0}})",
       "SELECT LENGTH(description) FROM time_entries", std::to_string(big.size())},
      {many, R"({"ok":200000})", "SELECT COUNT(*) FROM time_entries", "200001"},
  };
  for (const auto& c : cases) {
    const std::string answer = runner.raw_line(c.line);
    EXPECT_EQ(answer.substr(0, c.answer_start.size()), c.answer_start) << answer.substr(0, 200);
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    EXPECT_EQ(rows(db, c.query), c.rows) << c.line.substr(0, 100);
  }
  EXPECT_EQ(runner.call("list_backup_files", R"({"backupDir":"/nonexistent"})"), ok("[]"));
}

}  // namespace
}  // namespace hw
