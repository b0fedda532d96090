#include "core/schema.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/records.h"
#include "sqlite/database.h"
#include "tests/test_support.h"

namespace hw {
namespace {

// Each column as "name TYPE[ PK n][ NOT NULL][ DEFAULT value]", built from PRAGMA table_info.
std::vector<std::string> columns_of(Database& db, const std::string& table) {
  std::vector<std::string> columns;
  Statement stmt = db.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
  stmt.bind_all(table);
  while (stmt.step()) {
    std::string text = stmt.get_text(0) + " " + stmt.get_text(1);
    if (stmt.get_i64(4) > 0) text += " PK " + std::to_string(stmt.get_i64(4));
    if (stmt.get_i64(2) != 0) text += " NOT NULL";
    if (!stmt.is_null(3)) text += " DEFAULT " + stmt.get_text(3);
    columns.push_back(text);
  }
  return columns;
}

// Each foreign key as "column -> table(column) ON DELETE action".
std::vector<std::string> foreign_keys_of(Database& db, const std::string& table) {
  std::vector<std::string> keys;
  Statement stmt = db.prepare("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1) ORDER BY id DESC");
  stmt.bind_all(table);
  while (stmt.step()) {
    keys.push_back(stmt.get_text(0) + " -> " + stmt.get_text(1) + "(" + stmt.get_text(2) + ") " + stmt.get_text(3));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

struct TableShape {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> foreign_keys;
};

const std::vector<TableShape>& expected_tables() {
  static const std::vector<TableShape> tables = {
      {"clients",
       {"id INTEGER PK 1", "name TEXT NOT NULL", "email TEXT", "address TEXT",
        "created_at TEXT DEFAULT CURRENT_TIMESTAMP", "company TEXT", "phone TEXT", "tax_id TEXT",
        "payment_terms TEXT", "notes TEXT", "currency TEXT"},
       {}},
      {"projects",
       {"id INTEGER PK 1", "client_id INTEGER", "name TEXT NOT NULL", "hourly_rate REAL DEFAULT 0",
        "color TEXT DEFAULT '#F59E0B'", "archived INTEGER DEFAULT 0", "created_at TEXT DEFAULT CURRENT_TIMESTAMP",
        "budget_hours REAL DEFAULT NULL", "budget_amount REAL DEFAULT NULL", "rounding_override INTEGER DEFAULT NULL",
        "timeline_override TEXT DEFAULT NULL", "notes TEXT", "currency TEXT"},
       {"client_id -> clients(id) NO ACTION"}},
      {"tasks",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "name TEXT NOT NULL",
        "created_at TEXT DEFAULT CURRENT_TIMESTAMP", "estimated_hours REAL DEFAULT NULL",
        "hourly_rate REAL DEFAULT NULL"},
       {"project_id -> projects(id) NO ACTION"}},
      {"time_entries",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "task_id INTEGER", "description TEXT",
        "start_time TEXT NOT NULL", "end_time TEXT", "duration INTEGER DEFAULT 0",
        "created_at TEXT DEFAULT CURRENT_TIMESTAMP", "billable INTEGER DEFAULT 1"},
       {"project_id -> projects(id) NO ACTION", "task_id -> tasks(id) NO ACTION"}},
      {"invoices",
       {"id INTEGER PK 1", "client_id INTEGER NOT NULL", "invoice_number TEXT NOT NULL", "date TEXT NOT NULL",
        "due_date TEXT", "subtotal REAL DEFAULT 0", "tax_rate REAL DEFAULT 0", "tax_amount REAL DEFAULT 0",
        "discount REAL DEFAULT 0", "total REAL DEFAULT 0", "notes TEXT", "status TEXT DEFAULT 'draft'",
        "created_at TEXT DEFAULT CURRENT_TIMESTAMP", "template_id TEXT DEFAULT 'clean'"},
       {"client_id -> clients(id) NO ACTION"}},
      {"invoice_items",
       {"id INTEGER PK 1", "invoice_id INTEGER NOT NULL", "description TEXT NOT NULL", "quantity REAL DEFAULT 1",
        "rate REAL DEFAULT 0", "amount REAL DEFAULT 0", "time_entry_id INTEGER"},
       {"invoice_id -> invoices(id) NO ACTION", "time_entry_id -> time_entries(id) NO ACTION"}},
      {"tracked_apps",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "exe_name TEXT NOT NULL", "exe_path TEXT",
        "display_name TEXT"},
       {"project_id -> projects(id) NO ACTION"}},
      {"tags", {"id INTEGER PK 1", "name TEXT NOT NULL", "color TEXT DEFAULT '#6B7280'"}, {}},
      {"entry_tags",
       {"entry_id INTEGER PK 1 NOT NULL", "tag_id INTEGER PK 2 NOT NULL"},
       {"entry_id -> time_entries(id) CASCADE", "tag_id -> tags(id) CASCADE"}},
      {"favorites",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "task_id INTEGER", "description TEXT",
        "sort_order INTEGER DEFAULT 0"},
       {"project_id -> projects(id) CASCADE", "task_id -> tasks(id) SET NULL"}},
      {"recurring_entries",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "task_id INTEGER", "description TEXT",
        "duration INTEGER DEFAULT 0", "recurrence_rule TEXT NOT NULL", "time_of_day TEXT DEFAULT '09:00'",
        "mode TEXT DEFAULT 'prompt'", "enabled INTEGER DEFAULT 1", "last_triggered TEXT",
        "created_at TEXT DEFAULT CURRENT_TIMESTAMP"},
       {"project_id -> projects(id) NO ACTION", "task_id -> tasks(id) NO ACTION"}},
      {"expenses",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "client_id INTEGER", "category TEXT DEFAULT 'other'",
        "description TEXT", "amount REAL DEFAULT 0", "date TEXT NOT NULL", "receipt_path TEXT",
        "invoiced INTEGER DEFAULT 0", "created_at TEXT DEFAULT CURRENT_TIMESTAMP", "invoice_id INTEGER"},
       {"client_id -> clients(id) NO ACTION", "invoice_id -> invoices(id) NO ACTION",
        "project_id -> projects(id) NO ACTION"}},
      {"timeline_events",
       {"id INTEGER PK 1", "project_id INTEGER NOT NULL", "exe_name TEXT", "exe_path TEXT", "window_title TEXT",
        "started_at TEXT NOT NULL", "ended_at TEXT", "duration INTEGER DEFAULT 0"},
       {"project_id -> projects(id) NO ACTION"}},
      {"calendar_sources",
       {"id INTEGER PK 1", "name TEXT NOT NULL", "type TEXT NOT NULL", "url TEXT", "last_synced TEXT",
        "sync_interval INTEGER DEFAULT 30", "enabled INTEGER DEFAULT 1", "created_at TEXT DEFAULT CURRENT_TIMESTAMP"},
       {}},
      {"calendar_events",
       {"id INTEGER PK 1", "source_id INTEGER NOT NULL", "uid TEXT", "summary TEXT", "start_time TEXT",
        "end_time TEXT", "duration INTEGER DEFAULT 0", "location TEXT", "synced_at TEXT", "description TEXT"},
       {"source_id -> calendar_sources(id) CASCADE"}},
      {"timesheet_locks",
       {"id INTEGER PK 1", "week_start TEXT NOT NULL", "status TEXT DEFAULT 'locked'",
        "locked_at TEXT DEFAULT CURRENT_TIMESTAMP"},
       {}},
      {"entry_templates",
       {"id INTEGER PK 1", "name TEXT NOT NULL", "project_id INTEGER NOT NULL", "task_id INTEGER",
        "description TEXT", "duration INTEGER NOT NULL DEFAULT 0", "billable INTEGER NOT NULL DEFAULT 1",
        "created_at TEXT NOT NULL DEFAULT datetime('now')"},
       {"project_id -> projects(id) NO ACTION", "task_id -> tasks(id) NO ACTION"}},
      {"timesheet_rows",
       {"id INTEGER PK 1", "week_start TEXT NOT NULL", "project_id INTEGER NOT NULL", "task_id INTEGER",
        "sort_order INTEGER NOT NULL DEFAULT 0"},
       {"project_id -> projects(id) NO ACTION", "task_id -> tasks(id) NO ACTION"}},
      {"settings", {"key TEXT PK 1", "value TEXT"}, {}},
      {"invoice_payments",
       {"id INTEGER PK 1", "invoice_id INTEGER NOT NULL", "amount REAL NOT NULL", "date TEXT NOT NULL",
        "method TEXT", "notes TEXT", "created_at TEXT DEFAULT CURRENT_TIMESTAMP"},
       {"invoice_id -> invoices(id) CASCADE"}},
      {"recurring_invoices",
       {"id INTEGER PK 1", "client_id INTEGER NOT NULL", "template_id TEXT", "line_items_json TEXT NOT NULL",
        "tax_rate REAL DEFAULT 0", "discount REAL DEFAULT 0", "notes TEXT", "recurrence_rule TEXT NOT NULL",
        "next_due_date TEXT NOT NULL", "enabled INTEGER DEFAULT 1", "created_at TEXT DEFAULT CURRENT_TIMESTAMP",
        "due_day INTEGER"},
       {"client_id -> clients(id) NO ACTION"}},
  };
  return tables;
}

std::map<std::string, std::string> settings_of(Database& db) {
  std::map<std::string, std::string> settings;
  Statement stmt = db.prepare("SELECT key, value FROM settings");
  while (stmt.step()) settings[stmt.get_text(0)] = stmt.get_text(1);
  return settings;
}

class SchemaTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Database db = Database::open((dir / "timetracker.db").string());
};

TEST_F(SchemaTest, FreshDatabaseHasEveryTableColumnAndForeignKey) {
  init_database(db);
  std::vector<std::string> names;
  Statement stmt = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  while (stmt.step()) names.push_back(stmt.get_text(0));
  ASSERT_EQ(names.size(), 21u);
  size_t foreign_keys = 0;
  for (size_t i = 0; i < expected_tables().size(); ++i) {
    const TableShape& table = expected_tables()[i];
    SCOPED_TRACE(table.name);
    EXPECT_EQ(names[i], table.name) << "tables are declared in order";
    EXPECT_EQ(columns_of(db, table.name), table.columns);
    std::vector<std::string> expected_keys = table.foreign_keys;
    std::sort(expected_keys.begin(), expected_keys.end());
    EXPECT_EQ(foreign_keys_of(db, table.name), expected_keys);
    foreign_keys += expected_keys.size();
  }
  EXPECT_EQ(foreign_keys, 25u);
  // The two UNIQUE constraints, and no index of our own.
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 0);
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM pragma_index_list('tags') WHERE \"unique\" = 1"), 1);
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM pragma_index_list('timesheet_locks') WHERE \"unique\" = 1"), 1);
}

// Each table is described once, by its record's field table and the columns it
// lists as stored only: together they are the table's columns in the schema's
// order, each with its declared type, and the fields that name other rows are
// the table's foreign keys.
TEST_F(SchemaTest, EveryTableIsDescribedByItsRecord) {
  init_database(db);
  std::set<std::string> in_schema, described;
  Statement tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  while (tables.step()) in_schema.insert(tables.get_text(0));
  for (const TableInfo& table : stored_tables()) {
    SCOPED_TRACE(std::string(table.name));
    described.insert(std::string(table.name));
    // The schema's columns, as carried by the record or stored only, each in the schema's order.
    std::vector<std::string> carried, stored_only, references;
    Statement info = db.prepare("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
    info.bind_all(std::string(table.name));
    while (info.step()) {
      const std::string name = info.get_text(0);
      const ColumnInfo* column = nullptr;
      for (const ColumnInfo& c : table.columns) {
        if (c.name == name) column = &c;
      }
      if (column == nullptr) {
        ADD_FAILURE() << "column " << name << " is not described";
        continue;
      }
      EXPECT_EQ(info.get_text(1), declared_type(column->type)) << name;
      (column->carried ? carried : stored_only).push_back(name);
    }
    std::vector<std::string> fields, listed;
    for (const ColumnInfo& c : table.columns) {
      (c.carried ? fields : listed).emplace_back(c.name);
      if (!c.references.empty()) references.push_back(std::string(c.name) + " -> " + std::string(c.references) + "(id)");
    }
    EXPECT_EQ(carried, fields);
    EXPECT_EQ(stored_only, listed);
    std::vector<std::string> keys;
    for (const std::string& key : foreign_keys_of(db, std::string(table.name))) keys.push_back(key.substr(0, key.find(')') + 1));
    std::sort(references.begin(), references.end());
    EXPECT_EQ(keys, references);
  }
  EXPECT_EQ(described, in_schema);
  EXPECT_EQ(stored_tables().size(), 21u);
}

TEST_F(SchemaTest, SeedsTheEighteenDefaultSettings) {
  init_database(db);
  const std::map<std::string, std::string> expected = {
      {"hourly_rate", "50"},         {"idle_detection", "true"},
      {"idle_timeout", "5"},         {"reminder_interval", "30"},
      {"app_tracking_mode", "auto"}, {"app_check_interval", "5"},
      {"goals_enabled", "true"},     {"daily_goal_hours", "8"},
      {"weekly_goal_hours", "40"},   {"rounding_enabled", "false"},
      {"rounding_increment", "15"},  {"rounding_method", "nearest"},
      {"theme_mode", "dark"},        {"accent_color", "amber"},
      {"shortcut_toggle_timer", "CmdOrCtrl+Shift+T"},
      {"shortcut_show_app", "CmdOrCtrl+Shift+Z"},
      {"mini_timer_opacity", "90"},  {"timeline_recording", "off"},
  };
  EXPECT_EQ(settings_of(db), expected);
}

TEST_F(SchemaTest, SecondStartChangesNothingAndKeepsUserSettings) {
  init_database(db);
  db.exec("UPDATE settings SET value = 'light' WHERE key = 'theme_mode'");
  db.exec("INSERT INTO clients (name) VALUES ('Acme')");
  const std::string schema_before = db.query_value<std::string>("SELECT group_concat(sql, ';') FROM sqlite_master");
  auto settings_before = settings_of(db);
  init_database(db);
  EXPECT_EQ(db.query_value<std::string>("SELECT group_concat(sql, ';') FROM sqlite_master"), schema_before);
  EXPECT_EQ(settings_of(db), settings_before);
  EXPECT_EQ(settings_of(db)["theme_mode"], "light");
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM clients"), 1);
}

TEST_F(SchemaTest, OlderDatabaseGainsTheLaterColumnsAndKeepsItsRows) {
  // The tables as they were before any column was added.
  for (const SchemaStatement& statement : schema_statements()) {
    if (!statement.add_column) db.exec(statement.sql);
  }
  db.exec("PRAGMA foreign_keys = OFF");
  db.exec("INSERT INTO clients (id, name) VALUES (1, 'Old client')");
  db.exec("INSERT INTO projects (id, client_id, name) VALUES (1, 1, 'Old project')");
  db.exec("INSERT INTO time_entries (id, project_id, start_time, duration) VALUES (7, 1, '2024-01-02T09:00:00Z', 60)");
  db.exec("INSERT INTO invoices (id, client_id, invoice_number, date) VALUES (3, 1, 'INV-1', '2024-01-31')");
  db.exec("PRAGMA foreign_keys = ON");
  ASSERT_EQ(columns_of(db, "clients").size(), 5u);

  init_database(db);
  for (const TableShape& table : expected_tables()) {
    SCOPED_TRACE(table.name);
    EXPECT_EQ(columns_of(db, table.name), table.columns);
  }
  EXPECT_EQ(db.query_value<std::string>("SELECT name FROM clients WHERE id = 1"), "Old client");
  EXPECT_EQ(db.query_value<int64_t>("SELECT billable FROM time_entries WHERE id = 7"), 1);
  EXPECT_EQ(db.query_value<int64_t>("SELECT duration FROM time_entries WHERE id = 7"), 60);
  EXPECT_EQ(db.query_value<std::string>("SELECT template_id FROM invoices WHERE id = 3"), "clean");
  EXPECT_TRUE(db.prepare("SELECT company FROM clients").step());
  EXPECT_EQ(settings_of(db).size(), 18u);
}

TEST_F(SchemaTest, ForeignKeysAreEnforcedOnTheConnection) {
  init_database(db);
  EXPECT_EQ(db.query_value<int64_t>("PRAGMA foreign_keys"), 1);
  db.exec("INSERT INTO projects (id, name) VALUES (1, 'P')");
  db.exec("INSERT INTO time_entries (project_id, start_time) VALUES (1, '2024-01-01T09:00:00Z')");
  try {
    db.exec("DELETE FROM projects WHERE id = 1");
    FAIL() << "the delete should have been refused";
  } catch (const DbError& error) {
    EXPECT_STREQ(error.what(), "FOREIGN KEY constraint failed");
  }
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM projects"), 1);
  EXPECT_THROW(db.exec("INSERT INTO time_entries (project_id, start_time) VALUES (99, 'x')"), DbError);
}

TEST_F(SchemaTest, CascadesAndSetNullTakeEffect) {
  init_database(db);
  db.exec(
      "INSERT INTO projects (id, name) VALUES (1, 'P');"
      "INSERT INTO tasks (id, project_id, name) VALUES (5, 1, 'T');"
      "INSERT INTO favorites (id, project_id, task_id) VALUES (1, 1, 5);"
      "INSERT INTO time_entries (id, project_id, start_time) VALUES (1, 1, 'x');"
      "INSERT INTO tags (id, name) VALUES (1, 'urgent');"
      "INSERT INTO entry_tags (entry_id, tag_id) VALUES (1, 1);"
      "INSERT INTO calendar_sources (id, name, type) VALUES (1, 'Work', 'file');"
      "INSERT INTO calendar_events (source_id, uid) VALUES (1, 'a');");
  db.exec("DELETE FROM tasks WHERE id = 5");
  EXPECT_TRUE(db.prepare("SELECT 1 FROM favorites WHERE id = 1 AND task_id IS NULL").step());
  db.exec("DELETE FROM tags WHERE id = 1");
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM entry_tags"), 0);
  db.exec("DELETE FROM calendar_sources WHERE id = 1");
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM calendar_events"), 0);

  try {
    db.exec("INSERT INTO tags (name) VALUES ('dup'); INSERT INTO tags (name) VALUES ('dup')");
    FAIL();
  } catch (const DbError& error) {
    EXPECT_STREQ(error.what(), "UNIQUE constraint failed: tags.name");
  }
  try {
    db.exec("INSERT INTO timesheet_locks (week_start) VALUES ('2024-01-01'); INSERT INTO timesheet_locks (week_start) VALUES ('2024-01-01')");
    FAIL();
  } catch (const DbError& error) {
    EXPECT_STREQ(error.what(), "UNIQUE constraint failed: timesheet_locks.week_start");
  }
}

TEST_F(SchemaTest, AFailureOtherThanDuplicateColumnStopsTheSequence) {
  // A table of another shape makes an ADD COLUMN fail with a different error.
  db.exec("CREATE VIEW clients AS SELECT 1 AS id");
  EXPECT_THROW(init_database(db), DbError);
}

}  // namespace
}  // namespace hw
