// Test fixtures for the client and project commands: a small database with two
// clients and everything that can hang on their projects, and helpers that
// read tables back as text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/database.h"
#include "tests/test_support.h"

namespace hw::test {

// Runs one insert and answers the new row id.
template <typename... Values>
int64_t insert(Database& db, std::string_view sql, const Values&... values) {
  db.execute(sql, values...);
  return db.last_insert_rowid();
}

// A query's rows as text: columns joined by ",", rows by ";", NULL as "null".
inline std::string rows(Database& db, std::string_view sql) {
  Statement stmt = db.prepare(sql);
  std::string text;
  while (stmt.step()) {
    if (!text.empty()) text += ';';
    for (int i = 0; i < stmt.column_count(); ++i) {
      if (i > 0) text += ',';
      const unsigned char* value = sqlite3_column_text(stmt.handle(), i);
      text += value == nullptr ? "null" : reinterpret_cast<const char*>(value);
    }
  }
  return text;
}

// Every row of every table, to show that a failed command changed nothing.
inline std::string snapshot(Database& db) {
  std::string text;
  Statement tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  while (tables.step()) {
    const std::string table = tables.get_text(0);
    text += table + ": " + rows(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid") + "\n";
  }
  return text;
}

// Client A ("Acme") with projects PA (task TA, two entries, everything else that
// can name a project) and PA2 (empty); client B ("Beta") with project PB (task TB,
// one entry). Invoice IA of A bills A's entry EA2; invoice IB of B bills A's entry
// EA1 and B's entry EB. PB has a favorite that names A's task TA and an expense
// that names client A.
struct World {
  int64_t client_a, client_b;
  int64_t pa, pa2, pb;
  int64_t ta, tb;
  int64_t tag1, tag2;
  int64_t ea1, ea2, eb;
  int64_t invoice_a, invoice_b;
  int64_t item_a_ea2, item_a_manual, item_b_ea1, item_b_eb, item_b_manual;

  explicit World(Database& db) {
    client_a = insert(db, "INSERT INTO clients (name) VALUES ('Acme')");
    client_b = insert(db, "INSERT INTO clients (name) VALUES ('Beta')");
    const char* project = "INSERT INTO projects (client_id, name) VALUES (?1, ?2)";
    pa = insert(db, project, client_a, "PA");
    pa2 = insert(db, project, client_a, "PA2");
    pb = insert(db, project, client_b, "PB");
    ta = insert(db, "INSERT INTO tasks (project_id, name) VALUES (?1, 'TA')", pa);
    tb = insert(db, "INSERT INTO tasks (project_id, name) VALUES (?1, 'TB')", pb);
    tag1 = insert(db, "INSERT INTO tags (name) VALUES ('one')");
    tag2 = insert(db, "INSERT INTO tags (name) VALUES ('two')");

    const char* entry = "INSERT INTO time_entries (project_id, task_id, start_time, duration) VALUES (?1, ?2, ?3, 3600)";
    ea1 = insert(db, entry, pa, ta, "2024-03-04T09:00:00.000Z");
    ea2 = insert(db, entry, pa, std::nullopt, "2024-03-05T09:00:00.000Z");
    eb = insert(db, entry, pb, tb, "2024-03-06T09:00:00.000Z");
    const char* entry_tag = "INSERT INTO entry_tags (entry_id, tag_id) VALUES (?1, ?2)";
    db.execute(entry_tag, ea1, tag1);
    db.execute(entry_tag, ea2, tag2);
    db.execute(entry_tag, eb, tag1);

    const char* invoice =
        "INSERT INTO invoices (client_id, invoice_number, date, subtotal, total) VALUES (?1, ?2, '2024-03-31', ?3, ?3)";
    invoice_a = insert(db, invoice, client_a, "INV-A", 150.0);
    invoice_b = insert(db, invoice, client_b, "INV-B", 250.0);
    const char* item = "INSERT INTO invoice_items (invoice_id, description, amount, time_entry_id) VALUES (?1, ?2, ?3, ?4)";
    item_a_ea2 = insert(db, item, invoice_a, "EA2 work", 100.0, ea2);
    item_a_manual = insert(db, item, invoice_a, "A extra", 50.0, std::nullopt);
    item_b_ea1 = insert(db, item, invoice_b, "EA1 work", 100.0, ea1);
    item_b_eb = insert(db, item, invoice_b, "EB work", 100.0, eb);
    item_b_manual = insert(db, item, invoice_b, "B extra", 50.0, std::nullopt);
    const char* payment = "INSERT INTO invoice_payments (invoice_id, amount, date) VALUES (?1, 10, '2024-04-01')";
    db.execute(payment, invoice_a);
    db.execute(payment, invoice_b);
    const char* recurring_invoice =
        "INSERT INTO recurring_invoices (client_id, line_items_json, recurrence_rule, next_due_date) "
        "VALUES (?1, '[]', 'monthly', '2024-05-01')";
    db.execute(recurring_invoice, client_a);
    db.execute(recurring_invoice, client_b);

    for (int64_t p : {pa, pb}) {
      db.execute("INSERT INTO timeline_events (project_id, started_at) VALUES (?1, 'x')", p);
      db.execute("INSERT INTO tracked_apps (project_id, exe_name) VALUES (?1, 'code')", p);
    }
    const char* favorite = "INSERT INTO favorites (project_id, task_id, description) VALUES (?1, ?2, ?3)";
    db.execute(favorite, pa, ta, "fav PA");
    db.execute(favorite, pb, ta, "fav PB naming TA");
    db.execute(favorite, pb, std::nullopt, "fav PB");
    const char* expense = "INSERT INTO expenses (project_id, client_id, description, date) VALUES (?1, ?2, ?3, 'd')";
    db.execute(expense, pa, std::nullopt, "PA no client");
    db.execute(expense, pa, client_a, "PA client A");
    db.execute(expense, pb, client_a, "PB client A");
    db.execute(expense, pb, client_b, "PB client B");
    const char* recurring = "INSERT INTO recurring_entries (project_id, task_id, recurrence_rule) VALUES (?1, ?2, 'daily')";
    db.execute(recurring, pa, ta);
    db.execute(recurring, pb, tb);
    const char* template_ = "INSERT INTO entry_templates (name, project_id, task_id) VALUES ('t', ?1, ?2)";
    db.execute(template_, pa, ta);
    db.execute(template_, pb, std::nullopt);
    const char* sheet_row = "INSERT INTO timesheet_rows (week_start, project_id, task_id) VALUES ('2024-03-04', ?1, ?2)";
    db.execute(sheet_row, pa, ta);
    db.execute(sheet_row, pb, std::nullopt);
  }
};

inline std::string n(int64_t id) { return std::to_string(id); }

// A step that makes a cascade fail: SQL run on the world before the call (with
// {ta}, {eb} and {pb} standing for those rows' ids) and the error it causes.
struct Breakage {
  std::string sql;
  std::string error;
};

// For each breakage, on a fresh world: `command` on the row `target` answers the
// breakage's error, and leaves every table as it was, outside any transaction.
inline void expect_rolled_back_whole(const std::string& command, int64_t World::*target,
                                     const std::vector<Breakage>& breakages) {
  for (const Breakage& breakage : breakages) {
    App app;
    World w(app.db());
    std::string sql = breakage.sql;
    for (const auto& [name, id] : {std::pair{"{ta}", w.ta}, {"{eb}", w.eb}, {"{pb}", w.pb}}) {
      if (auto at = sql.find(name); at != std::string::npos) sql.replace(at, std::string(name).size(), n(id));
    }
    app.db().exec(sql);
    const std::string before = snapshot(app.db());
    EXPECT_EQ(app.call(command, "{\"id\":" + n(w.*target) + "}"), err(breakage.error)) << sql;
    EXPECT_EQ(snapshot(app.db()), before) << sql;
    EXPECT_FALSE(app.db().in_transaction()) << sql;
  }
}

}  // namespace hw::test
