// Invoice schedules and the generator that makes their due invoices.
#include <algorithm>
#include <chrono>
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

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// A date text as SQLite's date() writes it (YYYY-MM-DD), or nothing.
std::optional<year_month_day> parse_date(const std::optional<std::string>& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (!text || std::sscanf(text->c_str(), "%d-%u-%u", &y, &m, &d) != 3) return std::nullopt;
  const year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string date_text(const year_month_day& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// The due date one period after `due`. Week rules step by days; every other
// rule steps by whole months ("monthly" and any other text by one) onto the
// schedule's chosen day, or onto the month's last day when it has no such
// day: a schedule chosen for the 31st is due 31 January, 28 February, 31 March.
year_month_day next_due_date(const year_month_day& due, const std::string& rule, unsigned chosen_day) {
  if (rule == "weekly") return sys_days{due} + days{7};
  if (rule == "biweekly") return sys_days{due} + days{14};
  const std::chrono::months step{rule == "quarterly" ? 3 : rule == "yearly" ? 12 : 1};
  const std::chrono::year_month month = std::chrono::year_month{due.year(), due.month()} + step;
  const std::chrono::day last = std::chrono::year_month_day_last{month.year(), month.month() / std::chrono::last}.day();
  return {month.year(), month.month(), std::min(std::chrono::day{chosen_day}, last)};
}

// The day of the month a schedule keeps: the one it was given, else the day of its due date.
unsigned chosen_day(Database& db, const RecurringInvoice& s, const year_month_day& due) {
  const auto day = db.query_value<std::optional<int64_t>>("SELECT due_day FROM recurring_invoices WHERE id = ?1", s.id);
  if (day && *day >= 1 && *day <= 31) return static_cast<unsigned>(*day);
  return static_cast<unsigned>(due.day());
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

// One schedule's invoice dated `due`, its lines and its move to `next`, all or
// nothing; its money in the unit of the settings' currency.
int64_t generate(Database& db, const RecurringInvoice& s, const ScheduledInvoice& made, const std::string& due,
                 const std::string& next) {
  Transaction tx(db);
  const InvoiceFigures figures = invoice_figures(made.lines, s.tax_rate, s.discount, settings_currency_digits(db));
  const std::string number = next_invoice_number(db);
  const int64_t invoice_id =
      insert_record(db, Invoice{.id = std::nullopt,
                                .client_id = s.client_id,
                                .invoice_number = number,
                                .date = due,
                                .due_date = due,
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
  db.execute("UPDATE recurring_invoices SET next_due_date = ?1 WHERE id = ?2", next, s.id);
  tx.commit();
  return invoice_id;
}

// Every invoice a due schedule has missed up to `today`, each dated its own
// due date (the first with the schedule's date as stored), oldest first.
void generate_missed(Database& db, const RecurringInvoice& s, const ScheduledInvoice& made,
                     const year_month_day& today, std::vector<int64_t>& created) {
  auto due = parse_date(db.query_value<std::optional<std::string>>("SELECT date(?1)", s.next_due_date));
  if (!due) return;
  const unsigned day = chosen_day(db, s, *due);
  std::string due_text = s.next_due_date;
  while (sys_days{*due} <= sys_days{today}) {
    const year_month_day next = next_due_date(*due, s.recurrence_rule, day);
    const std::string next_text = date_text(next);
    created.push_back(generate(db, s, made, due_text, next_text));
    due = next;
    due_text = next_text;
  }
}

// The day of the month a schedule's date gives it, kept as its chosen day:
// when it is created, and when an update changes its date.
void keep_chosen_day(Database& db, int64_t id, const std::string& next_due_date, bool only_when_changed) {
  db.execute(std::string("UPDATE recurring_invoices SET due_day = CAST(strftime('%d', ?2) AS INTEGER) WHERE id = ?1") +
                 (only_when_changed ? " AND next_due_date IS NOT ?2" : ""),
             id, next_due_date);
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
  Database& db = ctx.db();
  Transaction tx(db);
  const int64_t id = insert_record(db, schedule);
  keep_chosen_day(db, id, schedule.next_due_date, false);
  tx.commit();
  return Answer::integer(id);
}

// An absent `enabled` is stored as 1, as on creation (a schedule generates
// while it holds 1). A schedule that can make no invoice is refused.
Answer update_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule) {
  require_usable(schedule);
  Database& db = ctx.db();
  Transaction tx(db);
  if (schedule.id) keep_chosen_day(db, *schedule.id, schedule.next_due_date, true);
  update_record(db, schedule);
  tx.commit();
  return Answer::null();
}

Answer delete_recurring_invoice(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM recurring_invoices WHERE id = ?1", id);
  return Answer::null();
}

// Every enabled schedule due on or before `today` makes a draft invoice for
// each due date it has missed up to `today` and moves on past it; answers the
// new invoices' ids. A stored schedule that can make no invoice is skipped and stays due,
// while the others are made; the answer is then the refusal naming each one
// skipped (and how many were made). A schedule whose writes fail leaves nothing
// of itself and its failure is the answer; the ones made before it stay.
Answer check_recurring_invoices(CommandContext& ctx, const std::string& today) {
  static const std::string sql =
      select_sql<RecurringInvoice>("WHERE enabled = 1 AND date(next_due_date) <= date(?1)");
  Database& db = ctx.db();
  const std::vector<RecurringInvoice> due = query_records<RecurringInvoice>(db, sql, today);
  const auto until = parse_date(db.query_value<std::optional<std::string>>("SELECT date(?1)", today));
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
    if (until) generate_missed(db, schedule, std::get<ScheduledInvoice>(made), *until, created);
  }
  if (skipped.empty()) return Answer::of(created);
  if (!created.empty()) skipped += "; " + std::to_string(created.size()) + " other recurring invoice(s) created";
  return Answer::error(skipped);
}

}  // namespace hw::billing
