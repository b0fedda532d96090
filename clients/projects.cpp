// Projects, their dependents and cascade delete, and a project's task list.
#include <array>
#include <string_view>

#include "clients/commands.h"
#include "model/records.h"

namespace hw::clients {

// Archived projects included; byte order of the names.
Answer get_projects(CommandContext& ctx, const Args&) {
  return Answer::of(query_records<Project>(
      ctx.db(),
      "SELECT id, client_id, name, hourly_rate, color, archived, budget_hours, budget_amount, rounding_override, "
      "notes, currency FROM projects ORDER BY name"));
}

Answer create_project(CommandContext& ctx, const Args& args) {
  const auto& p = args.get<Project>(0);
  Statement stmt = ctx.db().prepare(
      "INSERT INTO projects (client_id, name, hourly_rate, color, archived, budget_hours, budget_amount, "
      "rounding_override, notes, currency) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  bind_members(stmt, p, &Project::client_id, &Project::name, &Project::hourly_rate, &Project::color,
               &Project::archived, &Project::budget_hours, &Project::budget_amount, &Project::rounding_override,
               &Project::notes, &Project::currency);
  stmt.step();
  return Answer::integer(ctx.db().last_insert_rowid());
}

// A record without an id, or with one that no project has, changes nothing.
Answer update_project(CommandContext& ctx, const Args& args) {
  const auto& p = args.get<Project>(0);
  Statement stmt = ctx.db().prepare(
      "UPDATE projects SET client_id = ?1, name = ?2, hourly_rate = ?3, color = ?4, archived = ?5, "
      "budget_hours = ?6, budget_amount = ?7, rounding_override = ?8, notes = ?9, currency = ?10 WHERE id = ?11");
  bind_members(stmt, p, &Project::client_id, &Project::name, &Project::hourly_rate, &Project::color,
               &Project::archived, &Project::budget_hours, &Project::budget_amount, &Project::rounding_override,
               &Project::notes, &Project::currency, &Project::id);
  stmt.step();
  return Answer::null();
}

namespace {

// Everything that hangs on the project, then the project. Invoice lines made
// from its time entries stay on their invoices with the link to the entry
// cleared, so no invoice that was sent loses a line.
constexpr std::array<std::string_view, 12> kDeleteSteps = {
    "DELETE FROM timeline_events WHERE project_id = ?1",
    "UPDATE invoice_items SET time_entry_id = NULL "
    "WHERE time_entry_id IN (SELECT id FROM time_entries WHERE project_id = ?1)",
    "DELETE FROM entry_tags WHERE entry_id IN (SELECT id FROM time_entries WHERE project_id = ?1)",
    "DELETE FROM time_entries WHERE project_id = ?1",
    "DELETE FROM favorites WHERE project_id = ?1",
    "DELETE FROM expenses WHERE project_id = ?1",
    "DELETE FROM recurring_entries WHERE project_id = ?1",
    "DELETE FROM tracked_apps WHERE project_id = ?1",
    "DELETE FROM entry_templates WHERE project_id = ?1",
    "DELETE FROM timesheet_rows WHERE project_id = ?1",
    "DELETE FROM tasks WHERE project_id = ?1",
    "DELETE FROM projects WHERE id = ?1",
};

// The seven counted tables, in the order the answer writes them.
constexpr std::array<std::string_view, 7> kDependentTables = {
    "time_entries", "favorites", "expenses", "recurring_entries", "timeline_events", "tasks", "tracked_apps",
};

}  // namespace

// All or nothing: the first failing step's text is the answer, and the
// transaction is rolled back.
Answer delete_project(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  Transaction tx(db);
  for (std::string_view sql : kDeleteSteps) db.execute(sql, id);
  tx.commit();
  return Answer::null();
}

// The rows of each table that name the project, keys in the fixed order above.
// A count that cannot be taken fails the command: a count is never guessed.
Answer get_project_dependents(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  JsonWriter w;
  w.begin_object();
  for (std::string_view table : kDependentTables) {
    const std::string sql = "SELECT COUNT(*) FROM " + std::string(table) + " WHERE project_id = ?1";
    w.key(table).integer(ctx.db().query_value<int64_t>(sql, id));
  }
  w.end_object();
  return Answer::json(w.take());
}

Answer get_tasks(CommandContext& ctx, const Args& args) {
  return Answer::of(query_records<Task>(
      ctx.db(),
      "SELECT id, project_id, name, estimated_hours, hourly_rate FROM tasks WHERE project_id = ?1 ORDER BY name",
      args.get<int64_t>(0)));
}

}  // namespace hw::clients
