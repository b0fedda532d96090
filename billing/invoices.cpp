// Invoices and their lines. The page computes every total and number of an
// invoice; they are stored here as given, a number without the blanks around
// it. The only arithmetic is a line's amount when the page saves its lines.
#include "billing/invoices.h"
#include "billing/money.h"
#include "core/dependents.h"
#include "model/line_items.h"
#include "model/record.h"
#include "sqlite/database.h"
#include "text/utf8.h"

namespace hw::billing {

namespace {

// An invoice's number is its own: one that another invoice holds is refused,
// the blanks around a stored number not counting (the same blanks as the
// page trims). `number` is trimmed already, so a stored number it matches
// holds it whole.
void require_free_number(Database& db, const std::string& number, std::optional<int64_t> own_id) {
  Statement held = db.prepare("SELECT invoice_number FROM invoices WHERE id IS NOT ?2 AND instr(invoice_number, ?1) > 0");
  held.bind_all(number, own_id);
  while (held.step()) {
    if (const auto stored = held.text_view(0); stored && trim_text(*stored) == number) {
      throw Refusal("Invoice number " + number + " is already in use");
    }
  }
}

// The invoice with its number as it is compared and stored: without the
// blanks around it, so that "INV-9 " is the number INV-9.
Invoice trimmed_number(const Invoice& invoice) {
  Invoice trimmed = invoice;
  trimmed.invoice_number = std::string(trim_text(invoice.invoice_number));
  return trimmed;
}

}  // namespace

// The status and the design are stored as given; an absent design stays NULL
// rather than taking the column's default. A number another invoice holds is refused.
Answer create_invoice(CommandContext& ctx, const Invoice& given) {
  const Invoice invoice = trimmed_number(given);
  require_free_number(ctx.db(), invoice.invoice_number, std::nullopt);
  return Answer::integer(insert_record(ctx.db(), invoice));
}

// Newest date first; a row that does not fit its record fails the whole list.
Answer get_invoices(CommandContext& ctx) {
  static const std::string sql = select_sql<Invoice>("ORDER BY date DESC");
  return Answer::of(query_records<Invoice>(ctx.db(), sql));
}

// All twelve columns from the record; without an id, or with one no invoice
// has, nothing changes. An invoice keeping its own number is written back as
// it is; a number changed is stored without the blanks around it, and
// refused when another invoice holds it.
Answer update_invoice(CommandContext& ctx, const Invoice& given) {
  Database& db = ctx.db();
  if (given.id && db.query_value<int64_t>("SELECT EXISTS (SELECT 1 FROM invoices WHERE id = ?1 AND invoice_number IS ?2)",
                                          *given.id, given.invoice_number) != 0) {
    update_record(db, given);
    return Answer::null();
  }
  const Invoice invoice = trimmed_number(given);
  if (invoice.id) require_free_number(db, invoice.invoice_number, invoice.id);
  update_record(db, invoice);
  return Answer::null();
}

// The payments, the lines, then the invoice itself: all of them or none. The
// expenses it billed can be billed again.
Answer delete_invoice(CommandContext& ctx, int64_t id) {
  Database& db = ctx.db();
  Transaction tx(db);
  delete_cascade(db, "invoices", kInvoiceDependents, id);
  tx.commit();
  return Answer::null();
}

Answer update_invoice_template(CommandContext& ctx, int64_t id, const std::string& template_id) {
  ctx.db().execute("UPDATE invoices SET template_id = ?1 WHERE id = ?2", template_id, id);
  return Answer::null();
}

Answer get_invoice_items(CommandContext& ctx, int64_t invoice_id) {
  static const std::string sql = select_sql<InvoiceItem>("WHERE invoice_id = ?1 ORDER BY id");
  return Answer::of(query_records<InvoiceItem>(ctx.db(), sql, invoice_id));
}

// The six fields as given: the amount is not recomputed from quantity and rate.
Answer create_invoice_item(CommandContext& ctx, const InvoiceItem& item) {
  return Answer::integer(insert_record(ctx.db(), item));
}

Answer delete_invoice_items(CommandContext& ctx, int64_t invoice_id) {
  ctx.db().execute("DELETE FROM invoice_items WHERE invoice_id = ?1", invoice_id);
  return Answer::null();
}

// Replaces every line of the invoice with `items`, read leniently, each line's
// amount being quantity times unit price in the unit of the settings' currency. Answers the new ids in the
// order of `items`. Any failure leaves the previous lines as they were.
Answer save_invoice_items_batch(CommandContext& ctx, int64_t invoice_id, const std::vector<Json>& items) {
  static const std::string insert_line = insert_sql<InvoiceItem>();
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM invoice_items WHERE invoice_id = ?1", invoice_id);
  Statement insert = db.prepare(insert_line);
  const int digits = settings_currency_digits(db);
  std::vector<int64_t> ids;
  ids.reserve(items.size());
  for (const Json& element : items) {
    const LineInput line = read_line(element);
    bind_record(insert, InvoiceItem{.id = std::nullopt,
                                    .invoice_id = invoice_id,
                                    .description = line.description,
                                    .quantity = line.quantity,
                                    .rate = line.unit_price,
                                    .amount = line_amount(line.quantity, line.unit_price, digits),
                                    .time_entry_id = line.time_entry_id});
    insert.execute();
    ids.push_back(db.last_insert_rowid());
  }
  tx.commit();
  return Answer::of(ids);
}

}  // namespace hw::billing
