#include "core/schema.h"

#include <string>

#include "sqlite/database.h"

namespace hw {

const std::vector<SchemaStatement>& schema_statements() {
  static const std::vector<SchemaStatement> statements = {
      {"CREATE TABLE IF NOT EXISTS clients ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "name TEXT NOT NULL, "
       "email TEXT, "
       "address TEXT, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
       false},
      {"ALTER TABLE clients ADD COLUMN company TEXT", true},
      {"ALTER TABLE clients ADD COLUMN phone TEXT", true},
      {"ALTER TABLE clients ADD COLUMN tax_id TEXT", true},
      {"ALTER TABLE clients ADD COLUMN payment_terms TEXT", true},
      {"ALTER TABLE clients ADD COLUMN notes TEXT", true},
      {"ALTER TABLE clients ADD COLUMN currency TEXT", true},

      {"CREATE TABLE IF NOT EXISTS projects ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "client_id INTEGER, "
       "name TEXT NOT NULL, "
       "hourly_rate REAL DEFAULT 0, "
       "color TEXT DEFAULT '#F59E0B', "
       "archived INTEGER DEFAULT 0, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (client_id) REFERENCES clients(id))",
       false},
      {"ALTER TABLE projects ADD COLUMN budget_hours REAL DEFAULT NULL", true},
      {"ALTER TABLE projects ADD COLUMN budget_amount REAL DEFAULT NULL", true},
      {"ALTER TABLE projects ADD COLUMN rounding_override INTEGER DEFAULT NULL", true},
      {"ALTER TABLE projects ADD COLUMN timeline_override TEXT DEFAULT NULL", true},
      {"ALTER TABLE projects ADD COLUMN notes TEXT", true},
      {"ALTER TABLE projects ADD COLUMN currency TEXT", true},

      {"CREATE TABLE IF NOT EXISTS tasks ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "name TEXT NOT NULL, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (project_id) REFERENCES projects(id))",
       false},
      {"ALTER TABLE tasks ADD COLUMN estimated_hours REAL DEFAULT NULL", true},
      {"ALTER TABLE tasks ADD COLUMN hourly_rate REAL DEFAULT NULL", true},

      {"CREATE TABLE IF NOT EXISTS time_entries ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "task_id INTEGER, "
       "description TEXT, "
       "start_time TEXT NOT NULL, "
       "end_time TEXT, "
       "duration INTEGER DEFAULT 0, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (project_id) REFERENCES projects(id), "
       "FOREIGN KEY (task_id) REFERENCES tasks(id))",
       false},
      {"ALTER TABLE time_entries ADD COLUMN billable INTEGER DEFAULT 1", true},

      {"CREATE TABLE IF NOT EXISTS invoices ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "client_id INTEGER NOT NULL, "
       "invoice_number TEXT NOT NULL, "
       "date TEXT NOT NULL, "
       "due_date TEXT, "
       "subtotal REAL DEFAULT 0, "
       "tax_rate REAL DEFAULT 0, "
       "tax_amount REAL DEFAULT 0, "
       "discount REAL DEFAULT 0, "
       "total REAL DEFAULT 0, "
       "notes TEXT, "
       "status TEXT DEFAULT 'draft', "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (client_id) REFERENCES clients(id))",
       false},
      {"ALTER TABLE invoices ADD COLUMN template_id TEXT DEFAULT 'clean'", true},

      {"CREATE TABLE IF NOT EXISTS invoice_items ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "invoice_id INTEGER NOT NULL, "
       "description TEXT NOT NULL, "
       "quantity REAL DEFAULT 1, "
       "rate REAL DEFAULT 0, "
       "amount REAL DEFAULT 0, "
       "time_entry_id INTEGER, "
       "FOREIGN KEY (invoice_id) REFERENCES invoices(id), "
       "FOREIGN KEY (time_entry_id) REFERENCES time_entries(id))",
       false},

      {"CREATE TABLE IF NOT EXISTS tracked_apps ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "exe_name TEXT NOT NULL, "
       "exe_path TEXT, "
       "display_name TEXT, "
       "FOREIGN KEY (project_id) REFERENCES projects(id))",
       false},

      {"CREATE TABLE IF NOT EXISTS tags ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "name TEXT NOT NULL UNIQUE, "
       "color TEXT DEFAULT '#6B7280')",
       false},

      {"CREATE TABLE IF NOT EXISTS entry_tags ("
       "entry_id INTEGER NOT NULL, "
       "tag_id INTEGER NOT NULL, "
       "PRIMARY KEY (entry_id, tag_id), "
       "FOREIGN KEY (entry_id) REFERENCES time_entries(id) ON DELETE CASCADE, "
       "FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE CASCADE)",
       false},

      {"CREATE TABLE IF NOT EXISTS favorites ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "task_id INTEGER, "
       "description TEXT, "
       "sort_order INTEGER DEFAULT 0, "
       "FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE CASCADE, "
       "FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE SET NULL)",
       false},

      {"CREATE TABLE IF NOT EXISTS recurring_entries ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "task_id INTEGER, "
       "description TEXT, "
       "duration INTEGER DEFAULT 0, "
       "recurrence_rule TEXT NOT NULL, "
       "time_of_day TEXT DEFAULT '09:00', "
       "mode TEXT DEFAULT 'prompt', "
       "enabled INTEGER DEFAULT 1, "
       "last_triggered TEXT, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (project_id) REFERENCES projects(id), "
       "FOREIGN KEY (task_id) REFERENCES tasks(id))",
       false},

      {"CREATE TABLE IF NOT EXISTS expenses ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "client_id INTEGER, "
       "category TEXT DEFAULT 'other', "
       "description TEXT, "
       "amount REAL DEFAULT 0, "
       "date TEXT NOT NULL, "
       "receipt_path TEXT, "
       "invoiced INTEGER DEFAULT 0, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (project_id) REFERENCES projects(id), "
       "FOREIGN KEY (client_id) REFERENCES clients(id))",
       false},
      {"ALTER TABLE expenses ADD COLUMN invoice_id INTEGER REFERENCES invoices(id)", true},

      {"CREATE TABLE IF NOT EXISTS timeline_events ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "project_id INTEGER NOT NULL, "
       "exe_name TEXT, "
       "exe_path TEXT, "
       "window_title TEXT, "
       "started_at TEXT NOT NULL, "
       "ended_at TEXT, "
       "duration INTEGER DEFAULT 0, "
       "FOREIGN KEY (project_id) REFERENCES projects(id))",
       false},

      {"CREATE TABLE IF NOT EXISTS calendar_sources ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "name TEXT NOT NULL, "
       "type TEXT NOT NULL, "
       "url TEXT, "
       "last_synced TEXT, "
       "sync_interval INTEGER DEFAULT 30, "
       "enabled INTEGER DEFAULT 1, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP)",
       false},

      {"CREATE TABLE IF NOT EXISTS calendar_events ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "source_id INTEGER NOT NULL, "
       "uid TEXT, "
       "summary TEXT, "
       "start_time TEXT, "
       "end_time TEXT, "
       "duration INTEGER DEFAULT 0, "
       "location TEXT, "
       "synced_at TEXT, "
       "FOREIGN KEY (source_id) REFERENCES calendar_sources(id) ON DELETE CASCADE)",
       false},
      {"ALTER TABLE calendar_events ADD COLUMN description TEXT", true},

      {"CREATE TABLE IF NOT EXISTS timesheet_locks ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "week_start TEXT NOT NULL UNIQUE, "
       "status TEXT DEFAULT 'locked', "
       "locked_at TEXT DEFAULT CURRENT_TIMESTAMP)",
       false},

      {"CREATE TABLE IF NOT EXISTS entry_templates ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "name TEXT NOT NULL, "
       "project_id INTEGER NOT NULL REFERENCES projects(id), "
       "task_id INTEGER REFERENCES tasks(id), "
       "description TEXT, "
       "duration INTEGER NOT NULL DEFAULT 0, "
       "billable INTEGER NOT NULL DEFAULT 1, "
       "created_at TEXT NOT NULL DEFAULT (datetime('now')))",
       false},

      {"CREATE TABLE IF NOT EXISTS timesheet_rows ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "week_start TEXT NOT NULL, "
       "project_id INTEGER NOT NULL REFERENCES projects(id), "
       "task_id INTEGER REFERENCES tasks(id), "
       "sort_order INTEGER NOT NULL DEFAULT 0)",
       false},

      {"CREATE TABLE IF NOT EXISTS settings ("
       "key TEXT PRIMARY KEY, "
       "value TEXT)",
       false},

      {"CREATE TABLE IF NOT EXISTS invoice_payments ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "invoice_id INTEGER NOT NULL, "
       "amount REAL NOT NULL, "
       "date TEXT NOT NULL, "
       "method TEXT, "
       "notes TEXT, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (invoice_id) REFERENCES invoices(id) ON DELETE CASCADE)",
       false},

      {"CREATE TABLE IF NOT EXISTS recurring_invoices ("
       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
       "client_id INTEGER NOT NULL, "
       "template_id TEXT, "
       "line_items_json TEXT NOT NULL, "
       "tax_rate REAL DEFAULT 0, "
       "discount REAL DEFAULT 0, "
       "notes TEXT, "
       "recurrence_rule TEXT NOT NULL, "
       "next_due_date TEXT NOT NULL, "
       "enabled INTEGER DEFAULT 1, "
       "created_at TEXT DEFAULT CURRENT_TIMESTAMP, "
       "FOREIGN KEY (client_id) REFERENCES clients(id))",
       false},
      {"ALTER TABLE recurring_invoices ADD COLUMN due_day INTEGER", true},
  };
  return statements;
}

const std::vector<std::pair<std::string_view, std::string_view>>& default_settings() {
  static const std::vector<std::pair<std::string_view, std::string_view>> settings = {
      {"hourly_rate", "50"},
      {"idle_detection", "true"},
      {"idle_timeout", "5"},
      {"reminder_interval", "30"},
      {"app_tracking_mode", "auto"},
      {"app_check_interval", "5"},
      {"goals_enabled", "true"},
      {"daily_goal_hours", "8"},
      {"weekly_goal_hours", "40"},
      {"rounding_enabled", "false"},
      {"rounding_increment", "15"},
      {"rounding_method", "nearest"},
      {"theme_mode", "dark"},
      {"accent_color", "amber"},
      {"shortcut_toggle_timer", "CmdOrCtrl+Shift+T"},
      {"shortcut_show_app", "CmdOrCtrl+Shift+Z"},
      {"mini_timer_opacity", "90"},
      {"timeline_recording", "off"},
  };
  return settings;
}

void init_database(Database& db) {
  for (const SchemaStatement& statement : schema_statements()) {
    try {
      db.exec(statement.sql);
    } catch (const DbError& error) {
      if (!statement.add_column || std::string(error.what()).find("duplicate column") == std::string::npos) throw;
    }
  }
  // The keys and values are fixed literals of ours, written into the SQL text
  // as the seeded statements have always been.
  for (const auto& [key, value] : default_settings()) {
    db.exec("INSERT OR IGNORE INTO settings (key, value) VALUES ('" + std::string(key) + "', '" +
            std::string(value) + "')");
  }
}

}  // namespace hw
