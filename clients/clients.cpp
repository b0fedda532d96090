// Clients, their dependents and cascade delete; creating, changing and deleting tasks.
#include "clients/commands.h"
#include "core/dependents.h"

namespace hw::clients {

Answer get_clients(CommandContext& ctx) {
  static const std::string sql = select_sql<Client>("ORDER BY name");
  return Answer::of(query_records<Client>(ctx.db(), sql));
}

Answer create_client(CommandContext& ctx, const Client& client) {
  return Answer::integer(insert_record(ctx.db(), client));
}

// A record without an id, or with one that no client has, changes nothing.
Answer update_client(CommandContext& ctx, const Client& client) {
  update_record(ctx.db(), client);
  return Answer::null();
}

// The client with its projects and everything on them, its invoices and
// recurring invoices: all or nothing. An expense of another client's project
// that still names this client stays. The first failing step's text is the
// answer, and the transaction is rolled back.
Answer delete_client(CommandContext& ctx, int64_t id) {
  Transaction tx(ctx.db());
  delete_client_cascade(ctx.db(), id);
  tx.commit();
  return Answer::null();
}

// Counts are taken projects, invoices, expenses; the object's keys are in byte
// order. The expenses counted are those the delete takes: the ones of the
// client's projects.
Answer get_client_dependents(CommandContext& ctx, int64_t client_id) {
  Database& db = ctx.db();
  const auto projects = db.query_value<int64_t>("SELECT COUNT(*) FROM projects WHERE client_id = ?1", client_id);
  const auto invoices = db.query_value<int64_t>("SELECT COUNT(*) FROM invoices WHERE client_id = ?1", client_id);
  const auto expenses = db.query_value<int64_t>(
      "SELECT COUNT(*) FROM expenses WHERE project_id IN (SELECT id FROM projects WHERE client_id = ?1)", client_id);
  JsonWriter w;
  SortedObject(w).field("expenses", expenses).field("invoices", invoices).field("projects", projects).end();
  return Answer::json(w.take());
}

Answer create_task(CommandContext& ctx, const Task& task) {
  return Answer::integer(insert_record(ctx.db(), task));
}

// A task never moves to another project: the record's project_id is not stored.
Answer update_task(CommandContext& ctx, const Task& task) {
  update_record(ctx.db(), task, {"project_id"});
  return Answer::null();
}

// The task with the templates, timesheet rows and recurring entries that name
// it, all or nothing: while a time entry still names the task the database
// refuses the last step, and everything stays as it was. Favorites that name
// the task keep their row, without the task.
Answer delete_task(CommandContext& ctx, int64_t id) {
  Transaction tx(ctx.db());
  delete_task_cascade(ctx.db(), id);
  tx.commit();
  return Answer::null();
}

}  // namespace hw::clients
