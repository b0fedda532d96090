// Projects, their dependents and cascade delete, and a project's task list.
#include "clients/commands.h"
#include "core/dependents.h"

namespace hw::clients {

// Archived projects included; byte order of the names.
Answer get_projects(CommandContext& ctx) {
  static const std::string sql = select_sql<Project>("ORDER BY name");
  return Answer::of(query_records<Project>(ctx.db(), sql));
}

Answer create_project(CommandContext& ctx, const Project& project) {
  return Answer::integer(insert_record(ctx.db(), project));
}

// A record without an id, or with one that no project has, changes nothing.
Answer update_project(CommandContext& ctx, const Project& project) {
  update_record(ctx.db(), project);
  return Answer::null();
}

// Everything that hangs on the project, then the project, all or nothing: the
// first failing step's text is the answer, and the transaction is rolled back.
// Invoice lines made from its time entries stay on their invoices with the link
// to the entry cleared, so no invoice that was sent loses a line.
Answer delete_project(CommandContext& ctx, int64_t id) {
  Transaction tx(ctx.db());
  delete_project_cascade(ctx.db(), id);
  tx.commit();
  return Answer::null();
}

// The rows of each counted table that name the project, keys in the table's
// fixed order (not byte order). A count that cannot be taken fails the
// command: a count is never guessed.
Answer get_project_dependents(CommandContext& ctx, int64_t project_id) {
  JsonWriter w;
  w.begin_object();
  for (const auto& [table, count] : project_dependent_counts(ctx.db(), project_id)) w.key(table).integer(count);
  w.end_object();
  return Answer::json(w.take());
}

Answer get_tasks(CommandContext& ctx, int64_t project_id) {
  static const std::string sql = select_sql<Task>("WHERE project_id = ?1 ORDER BY name");
  return Answer::of(query_records<Task>(ctx.db(), sql, project_id));
}

}  // namespace hw::clients
