// The restore of a backup document, clearing all data and the import of time
// entries, through the real dispatcher (and the headless runner where a killed
// process or a hostile request line matters). A clear killed part-way or on a
// full disk: clear_test.cpp.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "exchange/backup_document.h"
#include "exchange/restore.h"
#include "model/json.h"
#include "model/records.h"
#include "tests/test_support.h"
#include "text/utf8.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using test::err;
using test::n;
using test::ok;
using test::rows;

// The answer: five tables' counts, then every row stored and the rows left out.
std::string counts(int clients, int entries, int projects, int tags, int tasks, size_t stored, int left_out = 0) {
  return R"({"clients":)" + std::to_string(clients) + R"(,"entries":)" + std::to_string(entries) +
         R"(,"left_out":)" + std::to_string(left_out) + R"(,"projects":)" + std::to_string(projects) +
         R"(,"stored":)" + std::to_string(stored) + R"(,"tags":)" + std::to_string(tags) + R"(,"tasks":)" +
         std::to_string(tasks) + "}";
}

// The rows of a document, over all its tables.
size_t rows_in(const Json& doc, const std::set<std::string>& except = {}) {
  size_t total = 0;
  for (const auto& [table, table_rows] : doc.items()) {
    if (!except.count(table)) total += table_rows.size();
  }
  return total;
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
      "UPDATE timesheet_locks SET locked_at = '2024-03-07 12:00:00';"
      "UPDATE entry_templates SET created_at = '2024-03-08 13:00:00';"
      "UPDATE recurring_entries SET created_at = '2024-03-09 14:00:00';"
      "UPDATE calendar_events SET synced_at = '2024-03-10T15:00:00.000Z';");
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
  EXPECT_EQ(exchange::restore_document(fresh.db(), doc, stored), counts(2, 3, 3, 2, 2, rows_in(doc)));
  EXPECT_EQ(rows(fresh.db(), "SELECT invoice_number, purchase_order FROM invoices ORDER BY id"), "INV-A,PO-1;INV-B,PO-2");
}

TEST(Restore, ValueKindsAndDefaults) {
  test::App app;
  const struct {
    std::string data, answer, query, rows;
  } cases[] = {
      {R"({"projects":[{"name":"Only"}]})", counts(0, 0, 1, 0, 0, 1),
       "SELECT color, hourly_rate, archived, client_id FROM projects WHERE name = 'Only'", "#F59E0B,0.0,0,null"},
      {R"({"projects":[{"name":"A1","archived":true},{"name":"A2","archived":1},{"name":"A3","archived":0},)"
       R"({"name":"A4","archived":1.0},{"name":"A5","archived":"1"}]})",
       counts(0, 0, 5, 0, 0, 5), "SELECT name, archived FROM projects WHERE name LIKE 'A_' ORDER BY name",
       "A1,1;A2,1;A3,0;A4,0;A5,0"},
      {R"({"tags":[{"name":"plain"}]})", counts(0, 0, 0, 1, 0, 1), "SELECT color FROM tags WHERE name = 'plain'",
       "#6B7280"},
      {R"({"projects":[{"id":7,"name":"E"}],"time_entries":[{"project_id":7,"start_time":"2024-03-04T08:00:00","duration":90.5},)"
       R"({"project_id":7,"start_time":"2024-03-04T10:00:00","duration":90},{"project_id":7,"start_time":""},{"start_time":"s3"}]})",
       counts(0, 2, 1, 0, 0, 3, 2),
       "SELECT p.name, e.start_time, e.duration, e.billable, e.task_id FROM time_entries e "
       "JOIN projects p ON p.id = e.project_id ORDER BY e.id",
       "E,2024-03-04T08:00:00,0,1,null;E,2024-03-04T10:00:00,90,1,null"},
      {R"({"calendar_sources":[{"name":"C"}]})", counts(0, 0, 0, 0, 0, 1),
       "SELECT type, sync_interval, enabled, url FROM calendar_sources", ",3600,1,null"},
      // The texts the lists read as values take the schema's defaults.
      {R"({"projects":[{"id":1,"name":"R"}],"recurring_entries":[{"project_id":1,"recurrence_rule":"daily"}]})",
       counts(0, 0, 1, 0, 0, 2), "SELECT time_of_day, mode, enabled, duration FROM recurring_entries", "09:00,prompt,1,0"},
      {R"({"projects":[{"id":1,"name":"X"}],"expenses":[{"project_id":1,"date":"2025-03-02","category":null}]})",
       counts(0, 0, 1, 0, 0, 2), "SELECT category, amount, invoiced FROM expenses", "other,0.0,0"},
      {R"({"clients":[{"name":""},{"name":7},{"email":"x"}]})", counts(0, 0, 0, 0, 0, 0, 3),
       "SELECT COUNT(*) FROM clients", "0"},
      {R"({"settings":[{"key":"theme_mode","value":"light"},{"key":"no_value"},{"key":"odd","value":5}]})",
       counts(0, 0, 0, 0, 0, 1, 2), "SELECT key, value FROM settings WHERE key IN ('theme_mode', 'no_value', 'odd')",
       "theme_mode,light"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.call("import_json_data", R"({"data":)" + c.data + "}"), ok(c.answer)) << c.data;
    EXPECT_EQ(rows(app.db(), c.query), c.rows) << c.data;
  }
  // A data that holds no table changes nothing.
  const std::string before = test::snapshot(app.db());
  EXPECT_EQ(app.call("import_json_data", R"({"data":{"clients":{"name":"x"},"other":[1]}})"), ok(counts(0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(test::snapshot(app.db()), before);
}

// Counts are rows really inserted; a tag whose name exists is that tag, so the
// entries' tags of the document still land on it.
TEST(Restore, TagsOfAnExistingNameCountOnceAndKeepTheirEntries) {
  test::App app;
  const int64_t existing = test::insert(app.db(), "INSERT INTO tags (name, color) VALUES ('a', '#000000')");
  EXPECT_EQ(app.call("import_json_data",
                     R"({"data":{"tags":[{"id":1,"name":"a"},{"id":2,"name":"a"},{"id":3,"name":"b"}],)"
                     R"("projects":[{"id":1,"name":"P"}],"time_entries":[{"id":1,"project_id":1,"start_time":"2024-03-04T09:00:00"}],)"
                     R"("entry_tags":[{"entry_id":1,"tag_id":2},{"entry_id":1,"tag_id":3}]}})"),
            ok(counts(0, 1, 1, 1, 0, 5)));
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
  EXPECT_EQ(app.call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"),
            ok(counts(2, 3, 3, 2, 2, rows_in(exported))));
  const Json restored = parse_json(app.ok_call("export_data"));
  EXPECT_NE(restored.at("clients")[0].at("id"), exported.at("clients")[0].at("id"));  // new ids...
  EXPECT_EQ(canonical(restored), canonical(exported));                               // ...the same rows
  EXPECT_EQ(rows(app.db(), totals), before_totals);

  // The tags and the week lock are those stored already; the settings are replaced.
  EXPECT_EQ(app.call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"),
            ok(counts(2, 3, 3, 0, 2, rows_in(exported, {"tags", "timesheet_locks"}))));
  const Json doubled = parse_json(app.ok_call("export_data"));
  for (const auto& [table, table_rows] : exported.items()) {
    const size_t times = kept_once(table) ? 1 : 2;
    EXPECT_EQ(doubled.at(table).size(), times * table_rows.size()) << table;
  }
  EXPECT_EQ(canonical(doubled, 1), canonical(exported));
  EXPECT_EQ(canonical(doubled, 2), canonical(exported));
}

// What the readers answer of every table: the rows by the columns their
// records carry, in the order stored (the settings by key), and the recurring
// entries as their list answers them, in creation order.
Json answers(test::App& app) {
  Json doc = Json::object();
  for (const TableInfo& table : stored_tables()) {
    std::string pairs;
    for (const ColumnInfo& column : table.columns) {
      if (column.carried) pairs += (pairs.empty() ? "'" : ", '") + std::string(column.key) + "', " + std::string(column.name);
    }
    const std::string order = table.name == RecordInfo<Setting>::table ? "key" : "rowid";
    Statement rows = app.db().prepare("SELECT json_object(" + pairs + ") FROM " + std::string(table.name) + " ORDER BY " + order);
    Json list = Json::array();
    while (rows.step()) list.push_back(parse_json(rows.get_text(0)));
    doc[std::string(table.name)] = list;
  }
  doc["recurring_entries"] = parse_json(app.ok_call("get_recurring_entries"));
  return doc;
}

// Exported, cleared and restored, every value a reader answers comes back
// unchanged, the stamps of the rows' creation and of a calendar's sync included.
TEST(Restore, EveryValueTheReadersAnswerComesBack) {
  test::App app;
  fill_every_table(app);
  app.db().exec(
      "UPDATE entry_templates SET created_at = '2024-01-02 03:04:05';"
      "UPDATE calendar_events SET synced_at = '2024-03-04T09:30:00.000Z';"
      "UPDATE recurring_entries SET description = 'made ' || id, created_at = '2024-01-0' || (9 - id) || ' 08:00:00';");
  const Json before = answers(app);
  ASSERT_EQ(before.at("recurring_entries")[0].at("description"), "made " + std::to_string(before.at("recurring_entries").size()));
  const std::string exported = app.ok_call("export_data");
  EXPECT_EQ(app.call("clear_all_data"), ok("null"));
  EXPECT_TRUE(app.call("import_json_data", R"({"data":)" + exported + "}").ok);
  EXPECT_EQ(canonical(answers(app)), canonical(before));

  // A backup written before the stamps were carried takes the restore's moment, as a new row does.
  Json older = parse_json(exported);
  for (const char* table : {"entry_templates", "recurring_entries"}) {
    for (Json& row : older.at(table)) row.erase("created_at");
  }
  EXPECT_EQ(app.call("clear_all_data"), ok("null"));
  EXPECT_TRUE(app.call("import_json_data", R"({"data":)" + to_json_text(older) + "}").ok);
  EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM entry_templates WHERE created_at >= datetime('now', '-1 minute')"),
            std::to_string(older.at("entry_templates").size()));
  EXPECT_EQ(rows(app.db(), "SELECT COUNT(*) FROM recurring_entries WHERE created_at >= datetime('now', '-1 minute')"),
            std::to_string(older.at("recurring_entries").size()));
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

// Restored into a database that holds data, an optional reference to an id
// that the document does not hold names nothing: it is NULL, and no stored row
// gains or loses anything. (The world's last ids: client 2, project 3, task 2,
// entry 3, tag 2, invoice 2, line 5, payment 2.)
TEST(Restore, OptionalReferencesOutsideTheDocumentNameNothing) {
  const std::string client = R"("clients":[{"id":7,"name":"New"}],)";
  const std::string project = R"("projects":[{"id":9,"name":"NewP"}],)";
  const struct {
    std::string what, data, answer, query, rows;
  } cases[] = {
      {"a line's entry", client + R"("invoices":[{"id":1,"client_id":7,"invoice_number":"R-1"}],)"
                                  R"("invoice_items":[{"invoice_id":1,"description":"kept","time_entry_id":1}]})",
       counts(1, 0, 0, 0, 0, 3), "SELECT invoice_id, description, time_entry_id FROM invoice_items WHERE id > 5",
       "3,kept,null"},
      {"an entry's task", project + R"("time_entries":[{"project_id":9,"task_id":1,"start_time":"2024-03-04T10:00:00"}]})",
       counts(0, 1, 1, 0, 0, 2), "SELECT project_id, task_id, start_time FROM time_entries WHERE id > 3", "4,null,2024-03-04T10:00:00"},
      {"a project's client", R"("projects":[{"id":3,"name":"Q","client_id":1}]})", counts(0, 0, 1, 0, 0, 1),
       "SELECT name, client_id FROM projects WHERE id > 3", "Q,null"},
      {"an expense's client", project + R"("expenses":[{"project_id":9,"client_id":2,"date":"restored"}]})",
       counts(0, 0, 1, 0, 0, 2), "SELECT project_id, client_id FROM expenses WHERE date = 'restored'", "4,null"},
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
  }
}

// Through the runner, over a database that holds rows with those ids: a
// required reference to a row that the document does not hold refuses the
// whole document with a text that names the row, and so do two rows of one
// table with the same id; the database stays as it was. Every required
// reference of every table is in the table.
TEST(Restore, UnresolvedReferencesAndRepeatedIdsRefuseTheDocument) {
  const std::string project = R"("projects":[{"id":1,"name":"P"}],)";
  const std::string entry = project + R"("time_entries":[{"id":1,"project_id":1,"start_time":"2024-03-04T09:00:00"}],)";
  const struct {
    std::string table, column, data, refusal;
  } cases[] = {
      {"tasks", "project_id", R"("tasks":[{"id":4,"project_id":2,"name":"T"}])",
       "Task 4 names project 2, which this backup does not hold"},
      {"time_entries", "project_id", R"("time_entries":[{"id":12,"project_id":999,"start_time":"2024-03-04T09:00:00"}])",
       "Time entry 12 names project 999, which this backup does not hold"},
      {"entry_tags", "entry_id", R"("tags":[{"id":1,"name":"t"}],"entry_tags":[{"entry_id":2,"tag_id":1}])",
       "Entry tag (row 1) names time entry 2, which this backup does not hold"},
      {"entry_tags", "tag_id",
       entry + R"("tags":[{"id":1,"name":"t"}],"entry_tags":[{"entry_id":1,"tag_id":1},{"entry_id":1,"tag_id":2}])",
       "Entry tag (row 2) names tag 2, which this backup does not hold"},
      {"invoices", "client_id", R"("invoices":[{"id":3,"client_id":1,"invoice_number":"I"}])",
       "Invoice 3 names client 1, which this backup does not hold"},
      {"invoice_items", "invoice_id", R"("invoice_items":[{"id":5,"invoice_id":2,"description":"d"}])",
       "Invoice item 5 names invoice 2, which this backup does not hold"},
      {"tracked_apps", "project_id", R"("tracked_apps":[{"id":1,"project_id":1,"exe_name":"e"}])",
       "Tracked app 1 names project 1, which this backup does not hold"},
      {"favorites", "project_id", R"("favorites":[{"project_id":1}])",
       "Favorite (row 1) names project 1, which this backup does not hold"},
      {"recurring_entries", "project_id", R"("recurring_entries":[{"id":2,"project_id":1,"recurrence_rule":"daily"}])",
       "Recurring entry 2 names project 1, which this backup does not hold"},
      {"expenses", "project_id", R"("expenses":[{"id":8,"project_id":3,"date":"d"}])",
       "Expense 8 names project 3, which this backup does not hold"},
      {"timeline_events", "project_id", R"("timeline_events":[{"id":1,"project_id":1,"started_at":"s"}])",
       "Timeline event 1 names project 1, which this backup does not hold"},
      {"calendar_events", "source_id", R"("calendar_events":[{"id":1,"source_id":1}])",
       "Calendar event 1 names calendar source 1, which this backup does not hold"},
      {"invoice_payments", "invoice_id", R"("invoice_payments":[{"id":1,"invoice_id":1,"date":"d"}])",
       "Invoice payment 1 names invoice 1, which this backup does not hold"},
      {"recurring_invoices", "client_id",
       R"("recurring_invoices":[{"id":1,"client_id":1,"recurrence_rule":"monthly","next_due_date":"d"}])",
       "Recurring invoice 1 names client 1, which this backup does not hold"},
      {"entry_templates", "project_id", R"("entry_templates":[{"id":1,"name":"t","project_id":1}])",
       "Entry template 1 names project 1, which this backup does not hold"},
      {"timesheet_rows", "project_id", R"("timesheet_rows":[{"id":1,"week_start":"w","project_id":1}])",
       "Timesheet row 1 names project 1, which this backup does not hold"},
      // A row that lacks another value it needs refuses all the same.
      {"", "", project + R"("time_entries":[{"id":3,"project_id":2}])",
       "Time entry 3 names project 2, which this backup does not hold"},
      // Repeated ids: of a table that others name, of one that none names, of a row left out.
      {"", "", R"("projects":[{"id":4,"name":"A"},{"id":4,"name":"B"}])", "Project 4 appears twice in this backup"},
      {"", "", entry + R"("timeline_events":[{"id":2,"project_id":1,"started_at":"s"},)"
                       R"({"id":2,"project_id":1,"started_at":"t"}])",
       "Timeline event 2 appears twice in this backup"},
      {"", "", R"("tags":[{"id":3},{"id":3,"name":"t"}])", "Tag 3 appears twice in this backup"},
  };
  std::set<std::pair<std::string, std::string>> required;
  for (const TableInfo& table : stored_tables()) {
    for (const ColumnInfo& column : table.columns) {
      if (!column.references.empty() && !column.optional) required.emplace(table.name, column.name);
    }
  }
  test::Runner runner;
  ASSERT_TRUE(runner.call("get_settings").ok);  // the data directory made
  {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    test::World world(db);
    db.exec("INSERT INTO calendar_sources (name, type) VALUES ('S', 'ics')");
  }
  auto snapshot = [&runner] {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    return test::snapshot(db);
  };
  const std::string before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    required.erase({c.table, c.column});
    EXPECT_EQ(runner.call("import_json_data", R"({"data":{)" + c.data + "}}"), err(c.refusal));
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_TRUE(required.empty()) << "a required reference without its case: " << required.begin()->first << "."
                                << required.begin()->second;
}

// A document that is no object is no backup, whether the page sends it or the
// wizard reads it from a file; a value that the commands refuse to store
// refuses the whole restore, naming its row. Nothing is stored either way.
TEST(Restore, WhatTheCommandsRefuseRefusesTheRestore) {
  const std::string client = R"("clients":[{"id":1,"name":"C"}],)";
  const std::string project = R"("projects":[{"id":1,"name":"P"}],)";
  const std::string source = R"("calendar_sources":[{"id":1,"name":"S"}],)";
  const std::string schedule = client + R"("recurring_invoices":[{"id":3,"client_id":1,"recurrence_rule":"monthly",)"
                                        R"("next_due_date":"2099-01-01",)";
  const std::string int32 = " is not between -2147483648 and 2147483647";
  const std::string int64 = " is not between -9223372036854775808 and 9223372036854775807";
  const std::string duration = " is not between 0 and 3155760000";
  const std::string not_lines = "Refused to store line_items_json of recurring invoice 3: it is not a list of invoice lines";
  const struct {
    std::string data, refusal;
  } cases[] = {
      {"[1,2,3]", "This file is not a backup: it holds a list, not an object of tables"},
      {R"("x")", "This file is not a backup: it holds a text, not an object of tables"},
      {"null", "This file is not a backup: it holds null, not an object of tables"},
      {"5", "This file is not a backup: it holds a number, not an object of tables"},
      {"false", "This file is not a backup: it holds a true or false value, not an object of tables"},
      // A schedule that could make no invoice, as its commands refuse it.
      {"{" + schedule + R"("line_items_json":"x"}]})", not_lines},
      {"{" + schedule + R"("line_items_json":"{}"}]})", not_lines},
      {"{" + schedule + R"("line_items_json":"[1]"}]})", not_lines},
      {"{" + schedule + R"("line_items_json":"[{\"quantity\":1e308,\"unit_price\":10}]"}]})",
       "Refused to store line_items_json of recurring invoice 3: it adds up to more than a number can hold"},
      {"{" + schedule + R"("line_items_json":"[{\"quantity\":1e300,\"unit_price\":1}]","tax_rate":1e300}]})",
       "Refused to store tax_rate of recurring invoice 3: it makes a tax of more than a number can hold"},
      {"{" + schedule + R"("line_items_json":"[{\"quantity\":1e308,\"unit_price\":1}]","discount":-1e308}]})",
       "Refused to store discount of recurring invoice 3: it makes a total of more than a number can hold"},
      // Durations outside 0 to 100 years, on every table that stores one.
      {"{" + project + R"("time_entries":[{"id":7,"project_id":1,"start_time":"2024-03-04T09:00:00","duration":-1}]})",
       "Refused to store duration of time entry 7: -1" + duration},
      {"{" + project + R"("recurring_entries":[{"id":2,"project_id":1,"recurrence_rule":"daily","duration":3155760001}]})",
       "Refused to store duration of recurring entry 2: 3155760001" + duration},
      {"{" + project + R"("entry_templates":[{"id":4,"name":"T","project_id":1,"duration":-5}]})",
       "Refused to store duration of entry template 4: -5" + duration},
      {"{" + project + R"("timeline_events":[{"id":5,"project_id":1,"started_at":"s","duration":3155760001}]})",
       "Refused to store duration of timeline event 5: 3155760001" + duration},
      {"{" + project + R"("timeline_events":[{"id":6,"project_id":1,"started_at":"s","duration":10000000000000000000}]})",
       "Refused to store duration of timeline event 6: 10000000000000000000" + duration},
      {"{" + source + R"("calendar_events":[{"source_id":1,"duration":-1}]})",
       "Refused to store duration of calendar event (row 1): -1" + duration},
      // Integers beyond a 32-bit column, in the first tables and the later ones alike.
      {R"({"projects":[{"id":1,"name":"P","rounding_override":2147483648}]})",
       "Refused to store rounding_override of project 1: 2147483648" + int32},
      {"{" + project + R"("expenses":[{"id":8,"project_id":1,"date":"d","invoiced":-2147483649}]})",
       "Refused to store invoiced of expense 8: -2147483649" + int32},
      {R"({"calendar_sources":[{"id":1,"name":"S","sync_interval":4294967297}]})",
       "Refused to store sync_interval of calendar source 1: 4294967297" + int32},
      {"{" + project + R"("favorites":[{"project_id":1,"sort_order":3000000000}]})",
       "Refused to store sort_order of favorite (row 1): 3000000000" + int32},
      {"{" + schedule + R"("enabled":2147483648}]})", "Refused to store enabled of recurring invoice 3: 2147483648" + int32},
      // Integers beyond 64 bits, in every kind of column: a 32-bit one, a
      // reference (required or not, first tables and later ones) and a flag.
      {R"({"projects":[{"id":1,"name":"P","rounding_override":100000000000000000000000000000}]})",
       "Refused to store rounding_override of project 1: 100000000000000000000000000000" + int32},
      {"{" + project + R"("time_entries":[{"id":7,"project_id":100000000000000000000,"start_time":"2024-03-04T09:00:00"}]})",
       "Refused to store project_id of time entry 7: 100000000000000000000" + int64},
      {"{" + project + R"("time_entries":[{"id":7,"project_id":1,"task_id":100000000000000000000,"start_time":"2024-03-04T09:00:00"}]})",
       "Refused to store task_id of time entry 7: 100000000000000000000" + int64},
      {R"({"projects":[{"id":1,"name":"P","client_id":-100000000000000000000}]})",
       "Refused to store client_id of project 1: -100000000000000000000" + int64},
      {"{" + project + R"("expenses":[{"id":8,"project_id":1,"client_id":18446744073709551615,"date":"d"}]})",
       "Refused to store client_id of expense 8: 18446744073709551615" + int64},
      {"{" + project + R"("favorites":[{"project_id":100000000000000000000}]})",
       "Refused to store project_id of favorite (row 1): 100000000000000000000" + int64},
      {R"({"projects":[{"id":1,"name":"P","archived":100000000000000000000}]})",
       "Refused to store archived of project 1: 100000000000000000000" + int64},
      {R"({"projects":[{"id":1,"name":"P","archived":9223372036854775808}]})",
       "Refused to store archived of project 1: 9223372036854775808" + int64},
  };
  test::App app;
  test::World world(app.db());
  test::TempDir dir;
  const std::string path = (dir / "backup.json").string();
  app.windows.chosen_to_read = {path};
  const std::string file_args = R"({"path":)" + to_json_text(Json(path));
  const std::string before = test::snapshot(app.db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(app.call("import_json_data", R"({"data":)" + c.data + "}"), err(c.refusal));
    std::ofstream(path, std::ios::trunc) << c.data;
    // The wizard reads what the file holds before it restores any of it.
    Json keys = Json::array();
    if (const Json document = parse_json(c.data); document.is_object()) {
      for (const auto& item : document.items()) keys.push_back(item.key());
    } else {
      EXPECT_EQ(app.call("read_backup_kinds", file_args + "}"), err(c.refusal));
    }
    EXPECT_EQ(app.call("restore_backup_file", file_args + R"(,"keys":)" + to_json_text(keys) + "}"), err(c.refusal));
    EXPECT_EQ(test::snapshot(app.db()), before);
  }
}

// A row without a value it needs is left out and counted, and so is every row
// that needs it; the rest is stored.
TEST(Restore, RowsLeftOutAreCountedWithThoseThatNeedThem) {
  test::App app;
  EXPECT_EQ(app.call("import_json_data",
                     R"({"data":{"projects":[{"id":1,"name":"Kept"},{"id":2,"name":""}],)"
                     R"("tasks":[{"id":1,"project_id":2,"name":"T"}],)"
                     R"("time_entries":[{"id":1,"project_id":2,"task_id":1,"start_time":"2024-03-04T08:00:00"},)"
                     R"({"id":2,"project_id":1,"task_id":1,"start_time":"2024-03-04T10:00:00"},{"id":3,"start_time":"s3"}],)"
                     R"("invoice_items":[{"invoice_id":null,"description":"d"}],)"
                     R"("timeline_events":[{"project_id":2,"started_at":"s"}]}})"),
            ok(counts(0, 1, 1, 0, 0, 2, 6)));
  EXPECT_EQ(rows(app.db(), "SELECT p.name, e.start_time, e.task_id FROM time_entries e JOIN projects p "
                           "ON p.id = e.project_id"),
            "Kept,2024-03-04T10:00:00,null");
}

// Restored with only the values each table needs, every row answers in every
// list that reads its table.
TEST(Restore, EveryListReadsWhatARestoreStores) {
  test::Runner runner;
  ASSERT_EQ(runner.call("import_json_data",
                        R"({"data":{"clients":[{"id":1,"name":"C"}],"projects":[{"id":1,"name":"P","client_id":1}],)"
                        R"("tags":[{"id":1,"name":"t"}],"tasks":[{"id":1,"project_id":1,"name":"T"}],)"
                        R"("time_entries":[{"id":1,"project_id":1,"start_time":"2025-03-03T09:00:00"}],)"
                        R"("entry_tags":[{"entry_id":1,"tag_id":1}],)"
                        R"("invoices":[{"id":1,"client_id":1,"invoice_number":"I-1"}],)"
                        R"("invoice_items":[{"invoice_id":1}],"tracked_apps":[{"project_id":1,"exe_name":"e"}],)"
                        R"("favorites":[{"project_id":1}],)"
                        R"("recurring_entries":[{"project_id":1,"recurrence_rule":"daily"}],)"
                        R"("expenses":[{"project_id":1,"date":"2025-03-03"}],)"
                        R"("timeline_events":[{"project_id":1,"started_at":"2025-03-03T09:00:00"}],)"
                        R"("calendar_sources":[{"id":1,"name":"S"}],"calendar_events":[{"source_id":1,"start_time":"2025-03-03T09:00:00"}],)"
                        R"("invoice_payments":[{"invoice_id":1,"date":"2025-03-04"}],)"
                        R"("recurring_invoices":[{"client_id":1,"recurrence_rule":"monthly","next_due_date":"2025-04-01"}],)"
                        R"("settings":[{"key":"k","value":"v"}],"entry_templates":[{"name":"n","project_id":1}],)"
                        R"("timesheet_rows":[{"week_start":"2025-03-03","project_id":1}],)"
                        R"("timesheet_locks":[{"week_start":"2025-03-10"}]}})"),
            ok(counts(1, 1, 1, 1, 1, 21)));
  const std::pair<std::string, std::string> reads[] = {
      {"get_clients", "{}"},
      {"get_projects", "{}"},
      {"get_tags", "{}"},
      {"get_tasks", R"({"projectId":1})"},
      {"get_time_entries", "{}"},
      {"get_entry_tags", R"({"entryId":1})"},
      {"get_invoices", "{}"},
      {"get_invoice_items", R"({"invoiceId":1})"},
      {"get_tracked_apps", R"({"projectId":1})"},
      {"get_favorites", "{}"},
      {"get_recurring_entries", "{}"},
      {"get_expenses", "{}"},
      {"get_uninvoiced_expenses", "{}"},
      {"get_uninvoiced_expenses", R"({"clientId":1})"},
      {"get_timeline_events", R"({"projectId":1,"date":"2025-03-03"})"},
      {"get_calendar_sources", "{}"},
      {"get_calendar_events", R"({"startDate":"2000-01-01","endDate":"2100-01-01"})"},
      {"get_invoice_payments", R"({"invoiceId":1})"},
      {"get_recurring_invoices", "{}"},
      {"get_settings", "{}"},
      {"get_entry_templates", "{}"},
      {"get_timesheet_rows", R"({"weekStart":"2025-03-03"})"},
      {"get_timesheet_locks", "{}"},
  };
  for (const auto& [name, args] : reads) {
    const test::Reply reply = runner.call(name, args);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
    EXPECT_NE(reply.text, "[]") << name;
  }
  // The NULLs an earlier restore stored there read as null.
  {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    db.exec("UPDATE expenses SET category = NULL; UPDATE recurring_entries SET time_of_day = NULL, mode = NULL");
  }
  EXPECT_EQ(runner.call("get_uninvoiced_expenses"),
            ok(R"([{"id":1,"project_id":1,"client_id":null,"category":null,"description":null,"amount":0.0,)"
               R"("date":"2025-03-03","receipt_path":null,"invoiced":0}])"));
  EXPECT_EQ(runner.call("get_recurring_entries"),
            ok(R"([{"id":1,"project_id":1,"task_id":null,"description":null,"duration":0,"recurrence_rule":"daily",)"
               R"("time_of_day":null,"mode":null,"enabled":1,"last_triggered":null}])"));
  EXPECT_TRUE(runner.call("get_expenses").ok);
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

// The document is read from the call's text a row at a time, as the reader
// reads the whole: a key given twice counts with its last value, white space
// changes nothing, a document that is no object holds no tables, and a text
// that is no JSON (anywhere, even past a row the restore refuses) is refused
// with the reader's own text, nothing stored.
TEST(Restore, TheDocumentIsReadFromItsTextAsTheReaderReadsIt) {
  test::App app;
  const auto as_read = [](const std::string& args) {
    try {
      parse_json(args);
    } catch (const JsonSyntaxError& error) {
      return err(std::string("invalid args for command `import_json_data`: ") + error.what());
    }
    return err("no error");
  };
  EXPECT_EQ(app.call("import_json_data", R"({"data":{"clients":[{"name":"A"}],"tags":[],"clients":[{"name":"B"}]},)"
                                         R"("data":{"clients":[{"name":"C"},{"name":"D"}]}})"),
            ok(counts(2, 0, 0, 0, 0, 2)));
  EXPECT_EQ(app.call("import_json_data", " {\n \"data\" : {\n  \"tags\" : [ { \"name\" : \"t\" } , \"x\" ] ,\n"
                                         "  \"other\" : [ 1 , { } ] } } \n"),
            ok(counts(0, 0, 0, 1, 0, 1, 1)));
  EXPECT_EQ(app.call("import_json_data", R"({"data":[{"clients":[{"name":"E"}]}]})"),
            err("This file is not a backup: it holds a list, not an object of tables"));
  EXPECT_EQ(rows(app.db(), "SELECT GROUP_CONCAT(name) FROM clients"), "C,D");

  const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  for (const std::string& args : {
           std::string(R"({"data":{"clients":[{"name":"F"},{"name":tru}]}})"),
           std::string(R"({"data":{"clients":[{"name":"F"}],"zz":[1,]}})"),
           std::string(R"({"data":{"clients":[{"name":"F"}],"tags":[{"name":"\x"}]}})"),
           // Past a time entry whose project the document does not hold.
           std::string(R"({"data":{"time_entries":[{"project_id":9,"start_time":"2024-03-04T09:00:00"}],"timesheet_rows":[{"week_start":1.}]}})"),
           std::string(R"({"data":{"clients":[{"name":"F"}]},"extra":[}})"),
           R"({"data":{"clients":[{"name":"F","x":)" + deep + "}]}}",
           std::string(R"({"data":{"clients":[{"name":"F"}]})"),
       }) {
    EXPECT_EQ(app.call("import_json_data", args), as_read(args)) << args;
  }
  EXPECT_EQ(rows(app.db(), "SELECT GROUP_CONCAT(name) FROM clients"), "C,D");
  EXPECT_EQ(app.call("import_json_data", R"({"data":{"time_entries":[{"project_id":9,"start_time":"2024-03-04T09:00:00"}]}})"),
            err("Time entry (row 1) names project 9, which this backup does not hold"));
}

// The wizard's file: its kinds as the page lists them (the last of a member
// named twice, in the page's order), and the ticked ones restored exactly as
// import_json_data restores the document of those members, its values as the
// file holds them (1500.0 a number, 3.15576e9 no integer).
TEST(Restore, AChosenBackupFileIsRestoredAsItsDocumentIs) {
  const std::string settings =
      R"([ {"key": "rate_a", "value": 1500.0}, {"key": "rate_b", "value": 1E300}, {"key": "rate_c", "value": "2.50"} ])";
  const std::string clients = R"([ {"id": 1, "name": "Caf\u00e9 \/ \"Co\"", "hourly_rate": 1500.0} ])";
  const std::string projects = R"([
    {"id": 7, "client_id": 1, "name": "Big", "color": "#3B82F6", "hourly_rate": 9007199254740993, "budget_hours": 1e2},
    {"id": 8, "client_id": 1.0, "name": "Small", "color": "#3B82F6", "hourly_rate": 0.1, "budget_hours": -0.0},
    {"id": 9, "client_id": 1, "name": "Tiny", "hourly_rate": 1e-400, "budget_hours": 123456789012345678901234}
  ])";
  const std::string timeline =
      R"([ {"id": 1, "project_id": 7, "started_at": "2024-01-01T00:00:00Z", "duration": 3.15576e9},)"
      R"( {"id": 2, "project_id": 7, "started_at": "2024-01-01T00:00:00Z", "duration": 3155760000}])";
  const std::string file_text = "{\n  \"clients\": " + clients +
                                ",\n  \"projects\": [ {\"id\": 7, \"client_id\": 1, \"name\": \"Gone\"} ],\n  \"settings\": " +
                                settings + ",\n  \"tags\": [ {\"id\": 3, \"name\": \"left out\"} ],\n  \"projects\": " +
                                projects + ",\n  \"timeline_events\": " + timeline +
                                ",\n  \"2\": [1], \"empty\": [], \"note\": \"x\", \"1\": [0, 0]\n}";
  const std::string document = R"({"settings":)" + settings + R"(,"clients":)" + clients + R"(,"projects":)" + projects +
                               R"(,"timeline_events":)" + timeline + "}";
  test::TempDir dir;
  const std::string path = (dir / "backup.json").string();
  std::ofstream(path) << file_text;
  const std::string args = R"({"path":)" + to_json_text(Json(path));

  test::App app;
  EXPECT_EQ(app.call("read_backup_kinds", args + "}"),
            err("Not allowed to read " + path + ": only a file chosen in an open dialog can be read"));
  app.windows.chosen_to_read = {path};
  EXPECT_EQ(app.call("read_backup_kinds", args + "}"),
            ok(R"([{"key":"1","count":2},{"key":"2","count":1},{"key":"clients","count":1},{"key":"projects","count":3},)"
               R"({"key":"settings","count":3},{"key":"tags","count":1},{"key":"timeline_events","count":2}])"));
  const test::Reply restored = app.call("restore_backup_file", args + R"(,"keys":["settings","clients","projects","settings","timeline_events"]})");
  test::App sent;
  EXPECT_EQ(restored, sent.call("import_json_data", R"({"data":)" + document + "}"));
  EXPECT_EQ(app.ok_call("export_data"), sent.ok_call("export_data"));
  EXPECT_EQ(rows(app.db(), "SELECT duration FROM timeline_events ORDER BY id"), "0;3155760000");

  // Texts the page could not read (a byte-order mark, a trailing comma) are
  // refused; a lone surrogate the page reads, and its restore is refused as
  // the reader refuses the same document sent.
  for (const std::string text : {"\xEF\xBB\xBF{}", R"({"clients":[{"name":"A"}],})"}) {
    std::ofstream(path) << text;
    EXPECT_FALSE(app.call("read_backup_kinds", args + "}").ok) << text;
  }
  std::ofstream(path) << R"( {"tags": [{"name": "\ud800"}]} )";
  EXPECT_EQ(app.call("read_backup_kinds", args + "}"), ok(R"([{"key":"tags","count":1}])"));
  const test::Reply refused = app.call("restore_backup_file", args + R"(,"keys":["tags"]})");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused, sent.call("import_json_data", R"({"data":{"tags":[{"name": "\ud800"}]}})"));
}

// One document, one answer: a backup file's ticked members are restored from
// the file's own text exactly as import_json_data restores the document of
// those members (each the last value of its key, in the order ticked), every
// refusal included, whether the reader refuses the text or the restore a row
// after it stored others.
TEST(Restore, ABackupFileAndTheSameDocumentSentAreAnsweredAlike) {
  const auto nested = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // Level 512 of the file, and 513 of the call that sends its document.
  const std::string deep = nested(kMaxJsonDepth - 3);
  const std::string long_number = "-" + std::string(2000, '9');
  using Members = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string what;
    Members members;  // the file's, in its order
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"numbers as they stand, and white space",
       {{"clients", "[\n    {\n      \"id\": 1,\n      \"name\": \"A\",\n      \"currency\": \"EUR\"\n    }\n  ]"},
        {"projects", R"([ {"id": 2, "client_id": 1.0, "name": "P", "hourly_rate": 1e2, "budget_hours": 12.50,)"
                     R"( "budget_amount": 1E300, "archived": 1.0, "rounding_override": 15.0} ])"},
        {"time_entries", R"([ {"id": 3, "project_id": 2, "start_time": "2024-01-01T09:00:00Z", "duration": 3600.0,)"
                         R"( "billable": -0, "task_id": 1e-400}, {"id": 4, "project_id": 2.0, "start_time": "2024-01-01T10:00:00Z",)"
                         R"( "duration": 1.8e3, "billable": 0.5}, {"id": 5, "project_id": 2, "start_time": "2024-03-04T09:00:00", "duration": 60} ])"},
        {"tags", "[]"}},
       {"clients", "projects", "time_entries", "tags"}},
      {"rows with escapes, values that are no row, a nested value, an integer past 64 bits as a text",
       {{"tags", R"([{"name": "a\"b"}, "x", 5, null, [1], {"name": "n", "color": {"c": [1, 2.0]}},)"
                 R"( {"name": "big", "color": 1e20}, {"name": "\u00e9", "color": "#000000"}])"}},
       {"tags"}},
      {"a lone surrogate in a later table", {{"clients", R"([{"id": 1, "name": "A"}])"}, {"tags", R"([{"name": "ok"}, {"name": "\udc00"}])"}},
       {"clients", "tags"}},
      {"a number beyond a double in a later table",
       {{"clients", R"([{"id": 1, "name": "A"}])"}, {"timesheet_rows", R"([{"week_start": "w", "sort_order": 1e400}])"}},
       {"clients", "timesheet_rows"}},
      {"a refused row after stored ones",
       {{"projects", R"([{"id": 1, "name": "P"}])"},
        {"time_entries", R"([{"id": 1, "project_id": 1, "start_time": "2024-03-04T09:00:00"}, {"id": 2, "project_id": 9, "start_time": "2024-03-04T09:00:00"}])"}},
       {"projects", "time_entries"}},
      {"a refused row before a table the reader refuses",
       {{"time_entries", R"([{"project_id": 9, "start_time": "2024-03-04T09:00:00"}])"}, {"timesheet_rows", R"([{"week_start": "\ud800"}])"}},
       {"time_entries", "timesheet_rows"}},
      {"a member that is no table, with a table", {{"clients", R"([{"name": "A"}])"}, {"1", R"([0, {"name": "B"}])"}},
       {"1", "clients"}},
      {"a member that is no table and that the reader refuses", {{"clients", R"([{"name": "A"}])"}, {"note", "1E400"}},
       {"clients", "note"}},
      {"a row nested deeper than the reader reads", {{"clients", R"([{"name": "A"}])"}, {"tags", R"([{"name": "t", "x": )" + deep + "}]"}},
       {"clients", "tags"}},
      {"a row nested past the bounds of both", {{"clients", R"([{"name": "A"}])"}, {"tags", R"([{"name": "t", "x": )" + nested(600) + "}]"}},
       {"clients", "tags"}},
      {"a number longer than the reader reads, in a row",
       {{"clients", R"([{"name": "A"}])"}, {"projects", R"([{"name": "P", "hourly_rate": )" + long_number + "}]"}},
       {"clients", "projects"}},
      {"a number longer than the reader reads, as a setting's value",
       {{"settings", R"([{"key": "k", "value": )" + long_number.substr(1) + "}]"}}, {"settings"}},
      {"a number longer than the reader reads, in a member that is no table",
       {{"clients", R"([{"name": "A"}])"}, {"note", long_number}}, {"clients", "note"}},
      {"a long value quoted by its first characters",
       {{"projects", R"([{"id": 1, "name": "P", "hourly_rate": )" + std::string(70, '8') + "}]"}}, {"projects"}},
      {"a member named twice, and ticked twice",
       {{"clients", R"([{"name": "First"}])"}, {"tags", R"([{"name": "t"}])"}, {"clients", R"([{"name": "Last"}])"}},
       {"clients", "tags", "clients"}},
  };
  test::TempDir dir;
  const std::string path = (dir / "backup.json").string();
  const std::string args = R"({"path":)" + to_json_text(Json(path)) + R"(,"keys":)";
  for (const Case& c : cases) {
    std::string file = "{";
    for (const auto& [key, value] : c.members) file += (file.size() > 1 ? ",\n  \"" : "\n  \"") + key + "\": " + value;
    file += "\n}\n";
    std::ofstream(path, std::ios::trunc) << file;
    std::string document = "{";
    std::set<std::string> taken;
    for (const std::string& key : c.keys) {
      if (!taken.insert(key).second) continue;
      const auto last = std::find_if(c.members.rbegin(), c.members.rend(), [&](const auto& m) { return m.first == key; });
      document += (document.size() > 1 ? ",\"" : "\"") + key + "\":" + last->second;
    }
    document += "}";
    test::App app;
    app.windows.chosen_to_read = {path};
    test::App sent;
    EXPECT_EQ(app.call("restore_backup_file", args + to_json_text(Json(c.keys)) + "}"),
              sent.call("import_json_data", R"({"data":)" + document + "}"))
        << c.what;
    EXPECT_EQ(app.ok_call("export_data"), sent.ok_call("export_data")) << c.what;
  }
}

// A file of one value past the reader's bounds is refused where the value
// passes them, as the same document sent is; a string never closed is
// refused at the file's end, the refusal quoting its first characters.
// Nothing is stored.
TEST(Restore, AFileOfOneValueIsRefusedWhereItPassesTheReadersBounds) {
  test::TempDir dir;
  const std::string path = (dir / "backup.json").string();
  const std::string args = R"({"path":)" + to_json_text(Json(path));
  const std::string number_refusal = "number longer than 1100 characters: `" + std::string(64, '5') + "\u2026`";
  const std::string never_closed = "\"" + std::string(70, 's');
  const struct {
    std::string text, refusal;
  } cases[] = {
      {std::string(2000, '5'), number_refusal},
      {" [" + std::string(2000, '5') + "]", number_refusal},
      {std::string(600, '[') + std::string(600, ']'), kJsonTooDeep},
      {"{\"clients\": " + std::string(600, '['), kJsonTooDeep},
  };
  test::App app;
  app.windows.chosen_to_read = {path};
  test::World world(app.db());
  const std::string before = test::snapshot(app.db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    std::ofstream(path, std::ios::trunc) << c.text;
    const test::Reply sent = app.call("import_json_data", R"({"data":)" + c.text + "}");
    EXPECT_EQ(sent, err("invalid args for command `import_json_data`: " + c.refusal));
    EXPECT_EQ(app.call("restore_backup_file", args + R"(,"keys":["clients"]})"), sent);
    EXPECT_EQ(app.call("read_backup_kinds", args + "}"), err(c.refusal));
  }
  std::ofstream(path, std::ios::trunc) << never_closed;
  const std::string reader_says = "parse error at line 1, column 72: syntax error while parsing value - invalid string: "
                                  "missing closing quote; last read: '\"" + std::string(63, 's') + "\u2026'";
  EXPECT_EQ(app.call("read_backup_kinds", args + "}"), err(reader_says));
  EXPECT_EQ(app.call("restore_backup_file", args + R"(,"keys":["clients"]})"), err(reader_says));
  EXPECT_EQ(test::snapshot(app.db()), before);
}

// A file is read a window at a time: rows longer than a window and rows that
// cross the windows' edges are restored as the page's document of them is. A
// file that is not text is refused by the line of its first fault, however
// far into the file. Only a regular file is read: a pipe is refused, and a
// file chosen through a symbolic link is read where it lies.
TEST(Restore, ABackupFileIsReadAWindowAtATime) {
  std::string file = "{\n  \"clients\": [";
  JsonWriter page;
  page.begin_object().key("clients").begin_array();
  for (int i = 1; i <= 3000; ++i) {
    std::string name = "Client " + std::to_string(i) + std::string(size_t(i % 7) * 9, 'x');
    if (i % 500 == 0) name += std::string(70000 + size_t(i), 'y');
    if (i == 1234) name += std::string(size_t{3} << 19, 'z');
    file += (i > 1 ? ",\n    " : "\n    ");
    file += R"({"id": )" + std::to_string(i) + R"(, "name": ")" + name + R"(", "hourly_rate": 1.50})";
    page.begin_object().key("id").integer(i).key("name").string(name).key("hourly_rate").number(1.5).end_object();
  }
  file += "\n  ]\n}\n";
  page.end_array().end_object();

  test::TempDir dir;
  const std::string path = (dir / "backup.json").string();
  std::ofstream(path, std::ios::binary) << file;
  const auto args = [](const std::string& at) { return R"({"path":)" + to_json_text(Json(at)); };
  test::App app;
  app.windows.chosen_to_read = {path};
  EXPECT_EQ(app.call("read_backup_kinds", args(path) + "}"), ok(R"([{"key":"clients","count":3000}])"));
  test::App sent;
  EXPECT_EQ(app.call("restore_backup_file", args(path) + R"(,"keys":["clients"]})"),
            sent.call("import_json_data", R"({"data":)" + page.text() + "}"));
  EXPECT_EQ(app.ok_call("export_data"), sent.ok_call("export_data"));

  // A text the page cannot read is refused with what the reader says of it
  // whole, its fault near the end or on its third line.
  std::string late = file;
  late.insert(late.rfind(']') - 3, ",");
  std::string early = file;
  early.replace(early.find("\"name\""), 6, "name");
  for (const std::string& wrong : {late, early}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wrong;
    std::string reader_says;
    try {
      parse_json(valid_utf8(wrong));
    } catch (const JsonSyntaxError& error) {
      reader_says = error.what();
    }
    ASSERT_NE(reader_says, "");
    EXPECT_EQ(app.call("read_backup_kinds", args(path) + "}"), err(reader_says));
    EXPECT_EQ(app.call("restore_backup_file", args(path) + R"(,"keys":["clients"]})"), err(reader_says));
  }

  // Client 2701 stands on line 2703, 1.6 MiB into the file.
  const size_t late_row = file.find("\"Client 2701") + 1;
  const std::pair<std::string, std::string> not_text[] = {
      {std::string(file).insert(late_row, "\xFF\xE2\x82"), "line 2703 holds bytes that are not UTF-8"},
      {std::string(file).insert(late_row, 1, '\0'), "line 2703 holds a NUL byte"},
      {std::string(file).insert(late_row, "\xE2\x82"), "line 2703 holds bytes that are not UTF-8"},
      {std::string(1, '\0') + R"({"clients": [], "x":1})", "line 1 holds a NUL byte"},
      {R"({"clients": []})" + std::string(1, '\0') + "\n", "line 1 holds a NUL byte"},
      {"\xEF\xBB\xBF{}\n\xC3", "line 2 holds bytes that are not UTF-8"},
  };
  for (const auto& [wrong, fault] : not_text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wrong;
    EXPECT_EQ(app.call("read_backup_kinds", args(path) + "}"), err("This file is not text: " + fault));
    EXPECT_EQ(app.call("restore_backup_file", args(path) + R"(,"keys":["clients"]})"), err("This file is not text: " + fault));
  }
  EXPECT_EQ(app.ok_call("export_data"), sent.ok_call("export_data"));

  const std::string link = (dir / "link.json").string();
  const std::string pipe = (dir / "pipe.json").string();
  fs::create_symlink(path, link);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  app.windows.chosen_to_read = {link, pipe};
  // A file chosen through a symbolic link is read where it lies.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  EXPECT_EQ(app.call("read_backup_kinds", args(link) + "}"), ok(R"([{"key":"clients","count":3000}])"));
  EXPECT_EQ(app.call("restore_backup_file", args(pipe) + R"(,"keys":["clients"]})"),
            err("Cannot read " + pipe + ": not a regular file"));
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
                     R"({"entries":[{"project":"Newer","start_time":"2025-03-09T09:00:00"},)"
                     R"({"project":"Newest","start_time":"2025-03-09T10:00:00"},)"
                     R"({"project":"Old","start_time":"2025-03-09T11:00:00","description":"third"}]})"),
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
  ASSERT_EQ(runner.call("import_json_data", R"({"data":{"clients":[{"name":"Old"}]}})"), ok(counts(1, 0, 0, 0, 0, 1)));
  fs::copy(runner.data_dir(), copy / "data", fs::copy_options::recursive);
  std::string old_state, new_state;
  {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    old_state = test::snapshot(db);
  }
  {
    test::Runner unkilled(copy / "data");
    ASSERT_EQ(unkilled.call("import_json_data", document),
              ok(counts(1, 20000, 1, 0, 0, rows_in(parse_json(document).at("data")))));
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
  for (int i = 0; i < 200000; ++i) many += std::string(i ? "," : "") + R"({"project":"P","start_time":"2025-03-07T09:00:)" + std::to_string(10 + i % 50) + "\"}";
  many += "]}]";
  const struct {
    std::string line, answer_start, query, rows;
  } cases[] = {
      {R"(["import_json_data",{"data":{"clients":[{"name":"a"})", R"({"err":"invalid request line:)",
       "SELECT COUNT(*) FROM clients", "0"},
      {"[\"import_json_data\",{\"data\":{\"clients\":[{\"name\":\"\xff\"}]}}]", R"({"err":"invalid request line:)",
       "SELECT COUNT(*) FROM clients", "0"},
      {R"(["import_json_data",{"data":{"projects":[{"id":1,"name":"Big"}],"time_entries":[{"project_id":1,)"
       R"("start_time":"2024-03-04T09:00:00","description":")" + big + "\"}]}}]",
       R"({"ok":)" + counts(0, 1, 1, 0, 0, 2) + "}",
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
