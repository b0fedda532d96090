// Invoice schedules and the generator that makes their due invoices.
#include <cmath>
#include <cstdio>

#include "billing/line_items.h"
#include "billing/recurring.h"
#include "model/record.h"
#include "sqlite/database.h"

namespace hw::billing {

namespace {

// The step from one due date to the next; SQLite's own date arithmetic carries
// a day past the end of the month into the next one (2025-01-31 + 1 month is 2025-03-03).
const char* period_modifier(const std::string& rule) {
  if (rule == "weekly") return "+7 days";
  if (rule == "biweekly") return "+14 days";
  if (rule == "quarterly") return "+3 months";
  if (rule == "yearly") return "+1 year";
  return "+1 month";  // "monthly" and any other text
}

std::string invoice_number(int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "INV-%04lld", static_cast<long long>(n));
  return text;
}

// "INV-" and the count of invoices plus one; a number that an invoice already
// carries is passed over for the next free one.
std::string next_invoice_number(Database& db) {
  const int64_t count = db.query_value<int64_t>("SELECT COUNT(*) FROM invoices");
  for (int64_t n = count + 1;; ++n) {
    std::string number = invoice_number(n);
    if (db.query_value<int64_t>("SELECT EXISTS (SELECT 1 FROM invoices WHERE invoice_number = ?1)", number) == 0) {
      return number;
    }
  }
}

// One schedule's invoice, its lines and its move to the next date, all or nothing.
int64_t generate(Database& db, const RecurringInvoice& s) {
  Transaction tx(db);
  const std::string number = next_invoice_number(db);
  const std::vector<LineInput> lines = read_line_list(s.line_items_json);
  double subtotal = 0;
  for (const LineInput& line : lines) subtotal += line.quantity * line.unit_price;
  const double tax_amount = s.tax_rate * subtotal / 100;
  const double total = tax_amount + subtotal - s.discount;
  // Lines too large for a float make an infinite sum (and a NaN tax): the
  // schedule is refused with nothing written rather than store such an invoice.
  bool finite = std::isfinite(total) && std::isfinite(tax_amount);
  for (const LineInput& line : lines) finite = finite && std::isfinite(line.quantity * line.unit_price);
  if (!finite) {
    throw Refusal("Recurring invoice " + std::to_string(s.id.value_or(0)) +
                  ": its amounts are too large to store, so no invoice was made");
  }

  const int64_t invoice_id =
      insert_record(db, Invoice{.client_id = s.client_id,
                                .invoice_number = number,
                                .date = s.next_due_date,
                                .due_date = s.next_due_date,
                                .subtotal = subtotal,
                                .tax_rate = s.tax_rate,
                                .tax_amount = tax_amount,
                                .discount = s.discount,
                                .total = total,
                                .notes = s.notes,
                                .status = "draft",
                                .template_id = s.template_id});
  for (const LineInput& line : lines) {
    insert_record(db, InvoiceItem{.invoice_id = invoice_id,
                                  .description = line.description,
                                  .quantity = line.quantity,
                                  .rate = line.unit_price,
                                  .amount = line.quantity * line.unit_price});
  }
  const auto next = db.query_value<std::string>("SELECT date(?1, ?2)", s.next_due_date,
                                                std::string(period_modifier(s.recurrence_rule)));
  db.execute("UPDATE recurring_invoices SET next_due_date = ?1 WHERE id = ?2", next, s.id);
  tx.commit();
  return invoice_id;
}

}  // namespace

Answer get_recurring_invoices(CommandContext& ctx) {
  static const std::string sql = select_sql<RecurringInvoice>("ORDER BY next_due_date");
  return Answer::of(query_records<RecurringInvoice>(ctx.db(), sql));
}

// An absent `enabled` is stored as 1: a new schedule generates.
Answer create_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule) {
  RecurringInvoice stored = schedule;
  stored.enabled = schedule.enabled.value_or(1);
  return Answer::integer(insert_record(ctx.db(), stored));
}

// An absent `enabled` is stored as NULL, which pauses the schedule.
Answer update_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule) {
  update_record(ctx.db(), schedule);
  return Answer::null();
}

Answer delete_recurring_invoice(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM recurring_invoices WHERE id = ?1", id);
  return Answer::null();
}

// Every enabled schedule due on or before `today` makes one draft invoice and
// moves on by one period, however far behind it is. A schedule that fails leaves
// nothing of itself and its failure is the answer; the ones made before it stay.
Answer check_recurring_invoices(CommandContext& ctx, const std::string& today) {
  static const std::string sql =
      select_sql<RecurringInvoice>("WHERE enabled = 1 AND date(next_due_date) <= date(?1)");
  Database& db = ctx.db();
  const std::vector<RecurringInvoice> due = query_records<RecurringInvoice>(db, sql, today);
  std::vector<int64_t> created;
  created.reserve(due.size());
  for (const RecurringInvoice& schedule : due) created.push_back(generate(db, schedule));
  return Answer::of(created);
}

}  // namespace hw::billing
