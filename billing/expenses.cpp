// Expenses recorded against projects, and their marking once billed.
#include "billing/expenses.h"
#include "model/record.h"
#include "sqlite/database.h"

namespace hw::billing {

// A project filter when `projectId` is given; a date range only when both dates
// are (a single date is ignored). Dates compare as texts.
Answer get_expenses(CommandContext& ctx, std::optional<int64_t> project_id, std::optional<std::string> start_date,
                    std::optional<std::string> end_date) {
  static const std::string by_project_and_dates =
      select_sql<Expense>("WHERE project_id = ?1 AND date >= ?2 AND date <= ?3 ORDER BY date DESC");
  static const std::string by_project = select_sql<Expense>("WHERE project_id = ?1 ORDER BY date DESC");
  static const std::string by_dates = select_sql<Expense>("WHERE date >= ?1 AND date <= ?2 ORDER BY date DESC");
  static const std::string all = select_sql<Expense>("ORDER BY date DESC");
  Database& db = ctx.db();
  const bool dates = start_date && end_date;
  if (project_id && dates) {
    return Answer::of(query_records<Expense>(db, by_project_and_dates, *project_id, *start_date, *end_date));
  }
  if (project_id) return Answer::of(query_records<Expense>(db, by_project, *project_id));
  if (dates) return Answer::of(query_records<Expense>(db, by_dates, *start_date, *end_date));
  return Answer::of(query_records<Expense>(db, all));
}

namespace {

// A receipt is a file the user chose in an open dialog during this run, or the
// path the expense holds already (`kept`): nullopt when `expense`'s may be
// stored, else the refusal text. The receipt viewer shows stored paths only.
std::optional<std::string> refused_receipt(CommandContext& ctx, const Expense& expense, const OptText& kept = {}) {
  if (!expense.receipt_path || expense.receipt_path == kept) return std::nullopt;
  if (!ctx.windows.check_read_path(*expense.receipt_path)) return std::nullopt;
  return "Not allowed to attach " + *expense.receipt_path + ": a receipt is a file chosen in the open dialog";
}

}  // namespace

// An absent `invoiced` is stored as 0: a new expense is still to be billed.
Answer create_expense(CommandContext& ctx, const Expense& expense) {
  if (auto refused = refused_receipt(ctx, expense)) return Answer::error(*refused);
  return Answer::integer(insert_record(ctx.db(), expense));
}

// All eight columns from the record; an absent `invoiced` is 0, as on creation.
Answer update_expense(CommandContext& ctx, const Expense& expense) {
  OptText kept;
  if (expense.id) {
    Statement stored = ctx.db().prepare("SELECT receipt_path FROM expenses WHERE id = ?1");
    stored.bind_all(*expense.id);
    if (stored.step()) kept = stored.get<OptText>(0);
  }
  if (auto refused = refused_receipt(ctx, expense, kept)) return Answer::error(*refused);
  update_record(ctx.db(), expense);
  return Answer::null();
}

Answer delete_expense(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM expenses WHERE id = ?1", id);
  return Answer::null();
}

// Of the project when `projectId` is given (a client given too is ignored); else
// of the projects the client owns now, whatever client the expense itself names;
// else all. An expense whose `invoiced` is NULL is never offered.
Answer get_uninvoiced_expenses(CommandContext& ctx, std::optional<int64_t> project_id,
                               std::optional<int64_t> client_id) {
  static const std::string of_project =
      select_sql<Expense>("WHERE invoiced = 0 AND project_id = ?1 ORDER BY date DESC");
  static const std::string of_client = "SELECT " + column_list<Expense>("e.") +
                                       " FROM expenses e JOIN projects p ON e.project_id = p.id "
                                       "WHERE e.invoiced = 0 AND p.client_id = ?1 ORDER BY e.date DESC";
  static const std::string all = select_sql<Expense>("WHERE invoiced = 0 ORDER BY date DESC");
  Database& db = ctx.db();
  if (project_id) return Answer::of(query_records<Expense>(db, of_project, *project_id));
  if (client_id) return Answer::of(query_records<Expense>(db, of_client, *client_id));
  return Answer::of(query_records<Expense>(db, all));
}

// Marks every listed expense, all or none; ids that no expense has are passed
// over. With `invoiceId`, each expense is tied to that invoice (its delete
// frees them) and must belong to a project of the invoice's client: one of
// another client refuses the whole call, naming it.
Answer mark_expenses_invoiced(CommandContext& ctx, const std::vector<int64_t>& ids, std::optional<int64_t> invoice_id) {
  Database& db = ctx.db();
  Transaction tx(db);
  if (!invoice_id) {
    Statement mark = db.prepare("UPDATE expenses SET invoiced = 1 WHERE id = ?1");
    for (int64_t id : ids) mark.execute(id);
    tx.commit();
    return Answer::null();
  }
  if (db.query_value<int64_t>("SELECT EXISTS (SELECT 1 FROM invoices WHERE id = ?1)", *invoice_id) == 0) {
    throw Refusal("Invoice " + std::to_string(*invoice_id) + " not found");
  }
  Statement foreign = db.prepare(
      "SELECT 1 FROM expenses e LEFT JOIN projects p ON p.id = e.project_id "
      "WHERE e.id = ?1 AND p.client_id IS NOT (SELECT client_id FROM invoices WHERE id = ?2)");
  Statement mark = db.prepare("UPDATE expenses SET invoiced = 1, invoice_id = ?2 WHERE id = ?1");
  for (int64_t id : ids) {
    foreign.bind_all(id, *invoice_id);
    const bool elsewhere = foreign.step();
    foreign.reset();
    if (elsewhere) {
      throw Refusal("Expense " + std::to_string(id) + " is of another client than invoice " +
                    std::to_string(*invoice_id) + "; nothing was marked invoiced");
    }
    mark.execute(id, *invoice_id);
  }
  tx.commit();
  return Answer::null();
}

bool is_stored_receipt(Database& db, std::string_view path) {
  if (path.empty()) return false;
  Statement stmt = db.prepare("SELECT 1 FROM expenses WHERE receipt_path = ?1 LIMIT 1");
  stmt.bind_all(path);
  return stmt.step();
}

}  // namespace hw::billing
