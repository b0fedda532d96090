// The commands of invoices, items, payments, recurring invoices, templates and expenses.
#include "core/command.h"
#include "model/records.h"

namespace hw {

const std::vector<Command>& billing_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"create_invoice_item", {record<InvoiceItem>("item")}, ResultKind::Integer, true, not_implemented},
      {"delete_invoice_items", {integer("invoiceId")}, ResultKind::Null, true, not_implemented},
      {"save_invoice_items_batch", {integer("invoiceId"), json_list("items")}, ResultKind::List, true,
       not_implemented},
      {"create_invoice", {record<Invoice>("invoice")}, ResultKind::Integer, true, not_implemented},
      {"get_invoices", {}, ResultKind::List, true, not_implemented},
      {"update_invoice", {record<Invoice>("invoice")}, ResultKind::Null, true, not_implemented},
      {"delete_invoice", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"update_invoice_template", {integer("id"), string("templateId")}, ResultKind::Null, true, not_implemented},
      {"get_invoice_items", {integer("invoiceId")}, ResultKind::List, true, not_implemented},
      {"get_invoice_templates", {}, ResultKind::List, false, not_implemented},
      {"get_expenses", {opt_integer("projectId"), opt_string("startDate"), opt_string("endDate")}, ResultKind::List,
       true, not_implemented},
      {"create_expense", {record<Expense>("expense")}, ResultKind::Integer, true, not_implemented},
      {"update_expense", {record<Expense>("expense")}, ResultKind::Null, true, not_implemented},
      {"delete_expense", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_uninvoiced_expenses", {opt_integer("projectId"), opt_integer("clientId")}, ResultKind::List, true,
       not_implemented},
      {"mark_expenses_invoiced", {integer_list("ids")}, ResultKind::Null, true, not_implemented},
      {"update_invoice_status", {integer("id"), string("status")}, ResultKind::Null, true, not_implemented},
      {"check_overdue_invoices", {string("today")}, ResultKind::Integer, true, not_implemented},
      {"get_invoice_payments", {integer("invoiceId")}, ResultKind::List, true, not_implemented},
      {"add_invoice_payment", {record<InvoicePayment>("payment")}, ResultKind::Integer, true, not_implemented},
      {"delete_invoice_payment", {integer("id"), integer("invoiceId")}, ResultKind::Null, true, not_implemented},
      {"get_recurring_invoices", {}, ResultKind::List, true, not_implemented},
      {"create_recurring_invoice", {record<RecurringInvoice>("invoice")}, ResultKind::Integer, true,
       not_implemented},
      {"update_recurring_invoice", {record<RecurringInvoice>("invoice")}, ResultKind::Null, true, not_implemented},
      {"delete_recurring_invoice", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"check_recurring_invoices", {string("today")}, ResultKind::List, true, not_implemented},
  };
  return commands;
}

}  // namespace hw
