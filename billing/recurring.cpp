// Invoice schedules and the generator that makes their due invoices.
#include <cstdio>
#include <optional>
#include <string_view>
#include <variant>

#include "billing/money.h"
#include "billing/recurring.h"
#include "model/line_items.h"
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

// A schedule's invoice, or why it has none.
std::variant<ScheduledInvoice, UnusableSchedule> invoice_of(const RecurringInvoice& s) {
  return scheduled_invoice(s.line_items_json, s.tax_rate, s.discount);
}

// A schedule is stored only when it can make an invoice.
void require_usable(const RecurringInvoice& s) {
  const auto made = invoice_of(s);
  if (const auto* fault = std::get_if<UnusableSchedule>(&made)) throw Refusal(unusable_schedule_text(*fault));
}

// The name of the schedule's client, as the page lists the schedule.
std::string client_name(Database& db, const RecurringInvoice& s) {
  return db.query_value<std::string>("SELECT COALESCE((SELECT name FROM clients WHERE id = ?1), 'no client')",
                                     s.client_id);
}

// One schedule's invoice, its lines and its move to the next date, all or
// nothing; its money in the unit of the settings' currency.
int64_t generate(Database& db, const RecurringInvoice& s, const ScheduledInvoice& made) {
  Transaction tx(db);
  const InvoiceFigures figures = invoice_figures(made.lines, s.tax_rate, s.discount, settings_currency_digits(db));
  const std::string number = next_invoice_number(db);
  const int64_t invoice_id =
      insert_record(db, Invoice{.id = std::nullopt,
                                .client_id = s.client_id,
                                .invoice_number = number,
                                .date = s.next_due_date,
                                .due_date = s.next_due_date,
                                .subtotal = figures.subtotal,
                                .tax_rate = s.tax_rate,
                                .tax_amount = figures.tax_amount,
                                .discount = figures.discount,
                                .total = figures.total,
                                .notes = s.notes,
                                .status = "draft",
                                .template_id = s.template_id});
  for (size_t i = 0; i < made.lines.size(); ++i) {
    const LineInput& line = made.lines[i];
    insert_record(db, InvoiceItem{.id = std::nullopt,
                                  .invoice_id = invoice_id,
                                  .description = line.description,
                                  .quantity = line.quantity,
                                  .rate = line.unit_price,
                                  .amount = figures.amounts[i],
                                  .time_entry_id = std::nullopt});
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

// An absent `enabled` is stored as 1: a new schedule generates. A schedule that
// can make no invoice is refused.
Answer create_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule) {
  require_usable(schedule);
  return Answer::integer(insert_record(ctx.db(), schedule));
}

// An absent `enabled` is stored as 1, as on creation (a schedule generates
// while it holds 1). A schedule that can make no invoice is refused.
Answer update_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule) {
  require_usable(schedule);
  update_record(ctx.db(), schedule);
  return Answer::null();
}

Answer delete_recurring_invoice(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM recurring_invoices WHERE id = ?1", id);
  return Answer::null();
}

// Every enabled schedule due on or before `today` makes one draft invoice and
// moves on by one period, however far behind it is; answers the new invoices'
// ids. A stored schedule that can make no invoice is skipped and stays due,
// while the others are made; the answer is then the refusal naming each one
// skipped (and how many were made). A schedule whose writes fail leaves nothing
// of itself and its failure is the answer; the ones made before it stay.
Answer check_recurring_invoices(CommandContext& ctx, const std::string& today) {
  static const std::string sql =
      select_sql<RecurringInvoice>("WHERE enabled = 1 AND date(next_due_date) <= date(?1)");
  Database& db = ctx.db();
  const std::vector<RecurringInvoice> due = query_records<RecurringInvoice>(db, sql, today);
  std::vector<int64_t> created;
  created.reserve(due.size());
  std::string skipped;
  for (const RecurringInvoice& schedule : due) {
    const auto made = invoice_of(schedule);
    if (const auto* fault = std::get_if<UnusableSchedule>(&made)) {
      if (!skipped.empty()) skipped += "; ";
      skipped += "Recurring invoice " + std::to_string(schedule.id.value_or(0)) + " (" + client_name(db, schedule) +
                 ", due " + schedule.next_due_date + ") skipped: its " + std::string(fault->field) + " " +
                 std::string(fault->why);
      continue;
    }
    created.push_back(generate(db, schedule, std::get<ScheduledInvoice>(made)));
  }
  if (skipped.empty()) return Answer::of(created);
  if (!created.empty()) skipped += "; " + std::to_string(created.size()) + " other recurring invoice(s) created";
  return Answer::error(skipped);
}

}  // namespace hw::billing
