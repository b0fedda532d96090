// Invoice schedules and the generator that makes their due invoices.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <variant>

#include "billing/money.h"
#include "billing/recurring.h"
#include "model/line_items.h"
#include "model/record.h"
#include "sqlite/database.h"
#include "text/utf8.h"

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

// The numbers one check gives its invoices: "INV-" and the count of invoices
// plus one, a number that an invoice already carries passed over for the next
// free one. The numbers in use are read once, under the check's write lock,
// without the blanks around them, as a typed number is compared.
class InvoiceNumbers {
 public:
  explicit InvoiceNumbers(Database& db) : count_(db.query_value<int64_t>("SELECT COUNT(*) FROM invoices")) {
    Statement numbers = db.prepare("SELECT invoice_number FROM invoices");
    while (numbers.step()) {
      if (const auto number = numbers.text_view(0)) used_.emplace(trim_text(*number));
    }
  }

  std::string next() {
    for (int64_t n = count_ + 1;; ++n) {
      std::string number = invoice_number(n);
      if (used_.insert(number).second) {
        ++count_;
        return number;
      }
    }
  }

 private:
  int64_t count_;
  std::unordered_set<std::string> used_;
};

// What one check writes with: its statements, prepared once for all its
// invoices, and its invoice numbers.
struct CheckWriter {
  explicit CheckWriter(Database& db)
      : db(db),
        invoice(db.prepare(insert_sql<Invoice>())),
        item(db.prepare(insert_sql<InvoiceItem>())),
        move(db.prepare("UPDATE recurring_invoices SET next_due_date = ?1 WHERE id = ?2 AND next_due_date = ?3")),
        numbers(db) {}

  Database& db;
  Statement invoice;
  Statement item;
  Statement move;
  InvoiceNumbers numbers;
};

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

// One invoice of a schedule dated `due`, with its lines; its figures in the
// unit of the settings' currency.
int64_t generate(CheckWriter& w, const RecurringInvoice& s, const ScheduledInvoice& made, const InvoiceFigures& figures,
                 const std::string& due) {
  bind_record(w.invoice, Invoice{.id = std::nullopt,
                                 .client_id = s.client_id,
                                 .invoice_number = w.numbers.next(),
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
  w.invoice.execute();
  const int64_t invoice_id = w.db.last_insert_rowid();
  for (size_t i = 0; i < made.lines.size(); ++i) {
    const LineInput& line = made.lines[i];
    bind_record(w.item, InvoiceItem{.id = std::nullopt,
                                    .invoice_id = invoice_id,
                                    .description = line.description,
                                    .quantity = line.quantity,
                                    .rate = line.unit_price,
                                    .amount = figures.amounts[i],
                                    .time_entry_id = std::nullopt});
    w.item.execute();
  }
  return invoice_id;
}

// Every invoice a due schedule has missed up to `today`, each dated its own
// due date (the first with the schedule's date as stored), oldest first, and
// the schedule's move past them. The date is moved only from the one the
// check read: answers false when the schedule holds another by now, and the
// caller then takes back what was made for it.
bool generate_missed(CheckWriter& w, const RecurringInvoice& s, const ScheduledInvoice& made,
                     const year_month_day& today, std::vector<int64_t>& created) {
  Database& db = w.db;
  auto due = parse_date(db.query_value<std::optional<std::string>>("SELECT date(?1)", s.next_due_date));
  if (!due || sys_days{*due} > sys_days{today}) return true;
  const unsigned day = chosen_day(db, s, *due);
  const InvoiceFigures figures = invoice_figures(made.lines, s.tax_rate, s.discount, settings_currency_digits(db));
  std::string due_text = s.next_due_date;
  while (sys_days{*due} <= sys_days{today}) {
    created.push_back(generate(w, s, made, figures, due_text));
    due = next_due_date(*due, s.recurrence_rule, day);
    due_text = date_text(*due);
  }
  return w.move.execute(due_text, s.id, s.next_due_date) == 1;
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
  const auto until = parse_date(db.query_value<std::optional<std::string>>("SELECT date(?1)", today));
  // The write lock comes first and the due schedules are read under it: a
  // check of another connection on this file waits, then reads the dates this
  // one moved. All the check makes is one write.
  Transaction tx(db);
  const std::vector<RecurringInvoice> due = query_records<RecurringInvoice>(db, sql, today);
  std::optional<CheckWriter> writer;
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
    if (!until) continue;
    if (!writer) writer.emplace(db);
    // Each schedule all or nothing: one that fails takes back what it made,
    // keeps the ones before it and ends the check with its failure.
    const size_t before = created.size();
    db.exec("SAVEPOINT schedule");
    bool moved = false;
    try {
      moved = generate_missed(*writer, schedule, std::get<ScheduledInvoice>(made), *until, created);
    } catch (...) {
      if (db.in_transaction()) {
        db.exec("ROLLBACK TO schedule; RELEASE schedule");
        tx.commit();
      }
      throw;
    }
    if (!moved) {
      db.exec("ROLLBACK TO schedule");
      created.resize(before);
      writer.reset();  // its numbers are free again
    }
    db.exec("RELEASE schedule");
  }
  tx.commit();
  if (skipped.empty()) return Answer::of(created);
  if (!created.empty()) skipped += "; " + std::to_string(created.size()) + " other recurring invoice(s) created";
  return Answer::error(skipped);
}

}  // namespace hw::billing
