// A data directory with the real dispatcher, two projects and a task, and
// helpers to write rows directly and to compare whole tables.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/test_support.h"

namespace hw::test {

class TrackingTest : public ::testing::Test {
 protected:
  // Project 1 "Alpha" (#111111) with task 1 "Design"; project 2 "Beta" (#222222).
  void SetUp() override {
    app.db().exec(
        "INSERT INTO projects (id, name, color) VALUES (1, 'Alpha', '#111111'), (2, 'Beta', '#222222');"
        "INSERT INTO tasks (id, project_id, name) VALUES (1, 1, 'Design');");
  }

  void sql(const std::string& text) { app.db().exec(text); }

  // Every row of a query, columns joined by '|', rows by ';', NULL as "~".
  std::string rows(const std::string& query) {
    Statement stmt = app.db().prepare(query);
    std::string out;
    while (stmt.step()) {
      for (int i = 0; i < stmt.column_count(); ++i) {
        if (i > 0) out += '|';
        out += stmt.is_null(i) ? "~" : reinterpret_cast<const char*>(sqlite3_column_text(stmt.handle(), i));
      }
      out += ';';
    }
    return out;
  }

  // Adds an entry directly (no week-lock rule); answers its id.
  int64_t entry(const std::string& start, const std::string& end = "", int64_t duration = 3600,
                const std::string& description = "", int64_t project = 1) {
    Statement stmt = app.db().prepare(
        "INSERT INTO time_entries (project_id, description, start_time, end_time, duration) "
        "VALUES (?1, NULLIF(?2, ''), ?3, NULLIF(?4, ''), ?5)");
    stmt.bind_all(project, description, start, end, duration);
    stmt.step();
    return app.db().last_insert_rowid();
  }

  App app;
};

}  // namespace hw::test
