// An invoice's status, chosen by the user or following from its payments, and
// the overdue check. Sums and totals are compared in the unit of the currency
// they are shown in (whole cents for most): a total of 1395.0528 shows as
// 1,395.05 and is paid by 1395.05. The stored amounts stay as written.
#include <array>
#include <string>
#include <string_view>

#include "billing/money.h"
#include "billing/payments.h"
#include "model/record.h"
#include "sqlite/database.h"

namespace hw::billing {

namespace {

// What the user may choose; "partial" follows from payments alone.
constexpr std::array<std::string_view, 4> kChosenStatuses = {"draft", "sent", "paid", "overdue"};

std::string chosen_status_list() {
  std::string text = "[";
  for (std::string_view status : kChosenStatuses) {
    if (text.size() > 1) text += ", ";
    text.append("\"").append(status).append("\"");
  }
  return text + "]";
}

double paid_sum(Database& db, int64_t invoice_id) {
  return db.query_value<double>("SELECT COALESCE(SUM(amount), 0) FROM invoice_payments WHERE invoice_id = ?1",
                                invoice_id);
}

// "Query returned no rows" when the invoice does not exist.
double invoice_total(Database& db, int64_t invoice_id) {
  return db.query_value<double>("SELECT total FROM invoices WHERE id = ?1", invoice_id);
}

// "paid" once the payments reach the total, "partial" above nothing, else
// `nothing_paid`; both in the unit of the settings' currency, as they are shown.
std::string_view status_of(Database& db, double sum, double total, std::string_view nothing_paid) {
  const int digits = settings_currency_digits(db);
  const double paid = round_decimal(sum, digits);
  if (paid >= round_decimal(total, digits)) return "paid";
  return paid > 0 ? "partial" : nothing_paid;
}

void set_status(Database& db, int64_t invoice_id, std::string_view status) {
  db.execute("UPDATE invoices SET status = ?1 WHERE id = ?2", status, invoice_id);
}

}  // namespace

Answer update_invoice_status(CommandContext& ctx, int64_t id, const std::string& status) {
  bool chosen = false;
  for (std::string_view allowed : kChosenStatuses) chosen = chosen || status == allowed;
  if (!chosen) return Answer::error("Invalid status: " + status + ". Must be one of: " + chosen_status_list());
  set_status(ctx.db(), id, status);
  return Answer::null();
}

// Sent invoices due before `today` (texts YYYY-MM-DD compare as dates); one due
// today is not overdue yet, and a partly paid one stays partly paid.
Answer check_overdue_invoices(CommandContext& ctx, const std::string& today) {
  return Answer::integer(ctx.db().execute(
      "UPDATE invoices SET status = 'overdue' WHERE status = 'sent' AND due_date < ?1 AND due_date IS NOT NULL",
      today));
}

Answer get_invoice_payments(CommandContext& ctx, int64_t invoice_id) {
  static const std::string sql = select_sql<InvoicePayment>("WHERE invoice_id = ?1 ORDER BY date");
  return Answer::of(query_records<InvoicePayment>(ctx.db(), sql, invoice_id));
}

// The payment, then the invoice's status from all its payments: "paid" once they
// reach the total, "partial" below it (a payment of nothing included). Whatever
// status it had is overwritten.
Answer add_invoice_payment(CommandContext& ctx, const InvoicePayment& payment) {
  Database& db = ctx.db();
  Transaction tx(db);
  const int64_t id = insert_record(db, payment);
  const double sum = paid_sum(db, payment.invoice_id);
  const double total = invoice_total(db, payment.invoice_id);
  set_status(db, payment.invoice_id, status_of(db, sum, total, "partial"));
  tx.commit();
  return Answer::integer(id);
}

// Deletes the payment only when it belongs to `invoice_id`, so another invoice's
// payments and status are never touched; then the named invoice's status from
// what remains: "paid" at or above the total, "partial" above zero, else "sent".
// When no payment was deleted, no status is recomputed either: a draft stays a draft.
Answer delete_invoice_payment(CommandContext& ctx, int64_t id, int64_t invoice_id) {
  Database& db = ctx.db();
  Transaction tx(db);
  if (db.execute("DELETE FROM invoice_payments WHERE id = ?1 AND invoice_id = ?2", id, invoice_id) == 0) {
    return Answer::null();
  }
  const double sum = paid_sum(db, invoice_id);
  const double total = invoice_total(db, invoice_id);
  set_status(db, invoice_id, status_of(db, sum, total, "sent"));
  tx.commit();
  return Answer::null();
}

}  // namespace hw::billing
