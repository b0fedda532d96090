#include "core/dependents.h"

namespace hw {
namespace {

// `match` completes "WHERE <column> ": "= ?1" for the parent itself, or
// "IN (SELECT id FROM ...)" for the rows of a dependent.
void add_steps(std::vector<std::string>& steps, std::span<const Dependent> dependents, const std::string& match) {
  for (const Dependent& d : dependents) {
    const std::string where = std::string(d.column) + " " + match;
    add_steps(steps, d.dependents, "IN (SELECT id FROM " + std::string(d.table) + " WHERE " + where + ")");
    if (d.action == OnDelete::Delete) {
      steps.push_back("DELETE FROM " + std::string(d.table) + " WHERE " + where);
    } else {
      const std::string set = d.unlink_set.empty() ? std::string(d.column) + " = NULL" : std::string(d.unlink_set);
      std::string update = "UPDATE " + std::string(d.table) + " SET " + set;
      update += " WHERE ";
      update += where;
      steps.push_back(std::move(update));
    }
  }
}

std::vector<std::string> with_last(std::vector<std::string> steps, std::string last) {
  steps.push_back(std::move(last));
  return steps;
}

}  // namespace

std::vector<std::string> cascade_statements(std::span<const Dependent> dependents) {
  std::vector<std::string> steps;
  add_steps(steps, dependents, "= ?1");
  return steps;
}

void delete_cascade(Database& db, std::string_view table, std::span<const Dependent> dependents, int64_t id) {
  for (const std::string& sql : with_last(cascade_statements(dependents), "DELETE FROM " + std::string(table) + " WHERE id = ?1")) {
    db.execute(sql, id);
  }
}

void delete_project_cascade(Database& db, int64_t project_id) {
  static const std::vector<std::string> steps =
      with_last(cascade_statements(kProjectDependents), "DELETE FROM projects WHERE id = ?1");
  for (const std::string& sql : steps) db.execute(sql, project_id);
}

void delete_client_cascade(Database& db, int64_t client_id) {
  static const std::vector<std::string> steps =
      with_last(cascade_statements(kClientDependents), "DELETE FROM clients WHERE id = ?1");
  std::vector<int64_t> projects;
  {
    Statement stmt = db.prepare("SELECT id FROM projects WHERE client_id = ?1");
    stmt.bind_all(client_id);
    while (stmt.step()) projects.push_back(stmt.get_i64(0));
  }
  for (int64_t project : projects) delete_project_cascade(db, project);
  for (const std::string& sql : steps) db.execute(sql, client_id);
}

void delete_task_cascade(Database& db, int64_t task_id) {
  static const std::vector<std::string> steps = [] {
    std::vector<std::string> list;
    for (const Dependent& d : kProjectDependents) {
      if (d.goes_with_task) list.push_back("DELETE FROM " + std::string(d.table) + " WHERE task_id = ?1");
    }
    list.emplace_back("DELETE FROM tasks WHERE id = ?1");
    return list;
  }();
  for (const std::string& sql : steps) db.execute(sql, task_id);
}

std::vector<std::pair<std::string_view, int64_t>> project_dependent_counts(Database& db, int64_t project_id) {
  std::vector<std::pair<std::string_view, int64_t>> counts;
  for (const Dependent& d : kProjectDependents) {
    if (!d.counted) continue;
    const std::string sql = "SELECT COUNT(*) FROM " + std::string(d.table) + " WHERE " + std::string(d.column) + " = ?1";
    counts.emplace_back(d.table, db.query_value<int64_t>(sql, project_id));
  }
  return counts;
}

EntryDelete::EntryDelete(Database& db) {
  for (const std::string& sql : with_last(cascade_statements(kEntryDependents), "DELETE FROM time_entries WHERE id = ?1")) {
    steps_.push_back(db.prepare(sql));
  }
}

void EntryDelete::operator()(int64_t entry_id) {
  for (Statement& step : steps_) step.execute(entry_id);
}

}  // namespace hw
