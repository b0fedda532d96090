// The cascades of core/dependents.h held to the references of the field tables
// (model/records.h), which a schema test holds to the schema's foreign keys: a
// column that names a row is handled when that row is deleted, and nothing
// else is listed.
#include "core/dependents.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "model/records.h"

namespace hw {
namespace {

using Column = std::pair<std::string, std::string>;  // a table and one of its columns

// The columns that the field tables say name a row of `table`.
std::set<Column> naming(std::string_view table) {
  std::set<Column> columns;
  for (const TableInfo& info : stored_tables()) {
    for (const ColumnInfo& column : info.columns) {
      if (column.references == table) columns.emplace(info.name, column.name);
    }
  }
  return columns;
}

std::set<Column> columns_of(std::span<const Dependent> dependents) {
  std::set<Column> columns;
  for (const Dependent& d : dependents) columns.emplace(d.table, d.column);
  return columns;
}

// Each table whose rows a delete takes away is named by nothing but its own
// dependents and the rows that its list takes away before it.
void expect_rows_named_only_by_what_goes_first(std::span<const Dependent> dependents) {
  std::set<std::string> gone;
  for (const Dependent& d : dependents) {
    SCOPED_TRACE(std::string(d.table));
    expect_rows_named_only_by_what_goes_first(d.dependents);
    if (d.action == OnDelete::Delete) {
      for (const Column& column : naming(d.table)) {
        EXPECT_TRUE(columns_of(d.dependents).contains(column) || gone.contains(column.first))
            << column.first << "." << column.second << " names rows of " << d.table << " that it leaves behind";
      }
    }
    gone.emplace(d.table);
  }
}

TEST(Dependents, AreTheColumnsTheFieldTablesSayNameTheRow) {
  const std::pair<std::string_view, std::span<const Dependent>> parents[] = {
      {"clients", kClientDependents},        {"projects", kProjectDependents}, {"time_entries", kEntryDependents},
      {"invoices", kInvoiceDependents},      {"tags", kTagDependents},
      {"calendar_sources", kCalendarSourceDependents},
  };
  std::set<std::string> named{"tasks"};  // a task's delete goes by the project's list
  for (const auto& [parent, dependents] : parents) {
    SCOPED_TRACE(std::string(parent));
    named.emplace(parent);
    std::set<Column> handled = columns_of(dependents);
    if (parent == "clients") handled.emplace("projects", "client_id");  // each through the project cascade
    EXPECT_EQ(handled, naming(parent));
    expect_rows_named_only_by_what_goes_first(dependents);
  }
  // Every table a reference names has its cascade.
  std::set<std::string> referenced;
  for (const TableInfo& info : stored_tables()) {
    for (const ColumnInfo& column : info.columns) {
      if (!column.references.empty()) referenced.emplace(column.references);
    }
  }
  EXPECT_EQ(referenced, named);
}

// A task's delete takes the project's rows marked to go with it; the database
// refuses it while a time entry names the task, and clears a favorite's task.
TEST(Dependents, ATasksDeleteHandlesEveryColumnNamingIt) {
  std::set<Column> handled{{"time_entries", "task_id"}, {"favorites", "task_id"}};
  for (const Dependent& d : kProjectDependents) {
    if (d.goes_with_task) handled.emplace(d.table, "task_id");
  }
  EXPECT_EQ(handled, naming("tasks"));
}

}  // namespace
}  // namespace hw
