// Clients, their dependents and cascade delete; creating, changing and deleting tasks.
#include <array>
#include <string_view>

#include "clients/commands.h"
#include "model/records.h"

namespace hw::clients {

Answer get_clients(CommandContext& ctx, const Args&) {
  return Answer::of(query_records<Client>(
      ctx.db(),
      "SELECT id, name, email, address, company, phone, tax_id, payment_terms, notes, currency FROM clients "
      "ORDER BY name"));
}

Answer create_client(CommandContext& ctx, const Args& args) {
  const auto& c = args.get<Client>(0);
  Statement stmt = ctx.db().prepare(
      "INSERT INTO clients (name, email, address, company, phone, tax_id, payment_terms, notes, currency) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  bind_members(stmt, c, &Client::name, &Client::email, &Client::address, &Client::company, &Client::phone,
               &Client::tax_id, &Client::payment_terms, &Client::notes, &Client::currency);
  stmt.step();
  return Answer::integer(ctx.db().last_insert_rowid());
}

// A record without an id, or with one that no client has, changes nothing.
Answer update_client(CommandContext& ctx, const Args& args) {
  const auto& c = args.get<Client>(0);
  Statement stmt = ctx.db().prepare(
      "UPDATE clients SET name = ?1, email = ?2, address = ?3, company = ?4, phone = ?5, tax_id = ?6, "
      "payment_terms = ?7, notes = ?8, currency = ?9 WHERE id = ?10");
  bind_members(stmt, c, &Client::name, &Client::email, &Client::address, &Client::company, &Client::phone,
               &Client::tax_id, &Client::payment_terms, &Client::notes, &Client::currency, &Client::id);
  stmt.step();
  return Answer::null();
}

namespace {

// What goes with each of the client's projects, in this order. Invoice lines
// made from the project's entries stay on their invoices with the link to the
// entry cleared, so an invoice of another client keeps every line it was sent
// with; the client's own invoices go whole further down.
constexpr std::array<std::string_view, 11> kProjectSteps = {
    "DELETE FROM timeline_events WHERE project_id = ?1",
    "UPDATE invoice_items SET time_entry_id = NULL "
    "WHERE time_entry_id IN (SELECT id FROM time_entries WHERE project_id = ?1)",
    "DELETE FROM entry_tags WHERE entry_id IN (SELECT id FROM time_entries WHERE project_id = ?1)",
    "DELETE FROM time_entries WHERE project_id = ?1",
    "DELETE FROM tracked_apps WHERE project_id = ?1",
    "DELETE FROM favorites WHERE project_id = ?1",
    "DELETE FROM expenses WHERE project_id = ?1",
    "DELETE FROM recurring_entries WHERE project_id = ?1",
    "DELETE FROM entry_templates WHERE project_id = ?1",
    "DELETE FROM timesheet_rows WHERE project_id = ?1",
    "DELETE FROM tasks WHERE project_id = ?1",
};

// Then what names the client itself, the client last.
constexpr std::array<std::string_view, 7> kClientSteps = {
    "DELETE FROM expenses WHERE client_id = ?1",
    "DELETE FROM invoice_payments WHERE invoice_id IN (SELECT id FROM invoices WHERE client_id = ?1)",
    "DELETE FROM invoice_items WHERE invoice_id IN (SELECT id FROM invoices WHERE client_id = ?1)",
    "DELETE FROM invoices WHERE client_id = ?1",
    "DELETE FROM recurring_invoices WHERE client_id = ?1",
    "DELETE FROM projects WHERE client_id = ?1",
    "DELETE FROM clients WHERE id = ?1",
};

}  // namespace

// The client with its projects and everything on them, its invoices, recurring
// invoices and expenses: all or nothing. The first failing step's text is the
// answer, and the transaction is rolled back.
Answer delete_client(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  Transaction tx(db);
  std::vector<int64_t> projects;
  {
    Statement stmt = db.prepare("SELECT id FROM projects WHERE client_id = ?1");
    stmt.bind_all(id);
    while (stmt.step()) projects.push_back(stmt.get_i64(0));
  }
  for (int64_t project : projects) {
    for (std::string_view sql : kProjectSteps) db.execute(sql, project);
  }
  for (std::string_view sql : kClientSteps) db.execute(sql, id);
  tx.commit();
  return Answer::null();
}

// Counts are taken projects, invoices, expenses; the object's keys are in byte order.
Answer get_client_dependents(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  const auto projects = db.query_value<int64_t>("SELECT COUNT(*) FROM projects WHERE client_id = ?1", id);
  const auto invoices = db.query_value<int64_t>("SELECT COUNT(*) FROM invoices WHERE client_id = ?1", id);
  const auto expenses = db.query_value<int64_t>("SELECT COUNT(*) FROM expenses WHERE client_id = ?1", id);
  JsonWriter w;
  w.begin_object();
  w.key("expenses").integer(expenses);
  w.key("invoices").integer(invoices);
  w.key("projects").integer(projects);
  w.end_object();
  return Answer::json(w.take());
}

Answer create_task(CommandContext& ctx, const Args& args) {
  const auto& t = args.get<Task>(0);
  Statement stmt =
      ctx.db().prepare("INSERT INTO tasks (project_id, name, estimated_hours, hourly_rate) VALUES (?1, ?2, ?3, ?4)");
  bind_members(stmt, t, &Task::project_id, &Task::name, &Task::estimated_hours, &Task::hourly_rate);
  stmt.step();
  return Answer::integer(ctx.db().last_insert_rowid());
}

// A task never moves to another project: the record's project_id is not stored.
Answer update_task(CommandContext& ctx, const Args& args) {
  const auto& t = args.get<Task>(0);
  Statement stmt =
      ctx.db().prepare("UPDATE tasks SET name = ?1, estimated_hours = ?2, hourly_rate = ?3 WHERE id = ?4");
  bind_members(stmt, t, &Task::name, &Task::estimated_hours, &Task::hourly_rate, &Task::id);
  stmt.step();
  return Answer::null();
}

// The task with the templates, timesheet rows and recurring entries that name
// it, all or nothing: while a time entry still names the task the database
// refuses the last step, and everything stays as it was. Favorites that name
// the task keep their row, without the task.
Answer delete_task(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM entry_templates WHERE task_id = ?1", id);
  db.execute("DELETE FROM timesheet_rows WHERE task_id = ?1", id);
  db.execute("DELETE FROM recurring_entries WHERE task_id = ?1", id);
  db.execute("DELETE FROM tasks WHERE id = ?1", id);
  tx.commit();
  return Answer::null();
}

}  // namespace hw::clients
