// The commands of invoices, items, payments, recurring invoices, templates and expenses.
#include "billing/expenses.h"
#include "billing/invoices.h"
#include "billing/payments.h"
#include "billing/recurring.h"
#include "billing/template_directory.h"
#include "core/command.h"
#include "model/records.h"

namespace hw {

const std::vector<Command>& billing_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace billing;
  static const std::vector<Command> commands = {
      command<create_invoice_item>("create_invoice_item", Integer, Locked, "item"),
      command<delete_invoice_items>("delete_invoice_items", Null, Locked, "invoiceId"),
      command<save_invoice_items_batch>("save_invoice_items_batch", List, Locked, "invoiceId", "items"),
      command<create_invoice>("create_invoice", Integer, Locked, "invoice"),
      command<get_invoices>("get_invoices", List, Locked),
      command<update_invoice>("update_invoice", Null, Locked, "invoice"),
      command<delete_invoice>("delete_invoice", Null, Locked, "id"),
      command<update_invoice_template>("update_invoice_template", Null, Locked, "id", "templateId"),
      command<get_invoice_items>("get_invoice_items", List, Locked, "invoiceId"),
      command<get_invoice_templates>("get_invoice_templates", List, LockFree),
      command<get_expenses>("get_expenses", List, Locked, "projectId", "startDate", "endDate"),
      command<create_expense>("create_expense", Integer, Locked, "expense"),
      command<update_expense>("update_expense", Null, Locked, "expense"),
      command<delete_expense>("delete_expense", Null, Locked, "id"),
      command<get_uninvoiced_expenses>("get_uninvoiced_expenses", List, Locked, "projectId", "clientId"),
      command<mark_expenses_invoiced>("mark_expenses_invoiced", Null, Locked, "ids", "invoiceId"),
      command<update_invoice_status>("update_invoice_status", Null, Locked, "id", "status"),
      command<check_overdue_invoices>("check_overdue_invoices", Integer, Locked, "today"),
      command<get_invoice_payments>("get_invoice_payments", List, Locked, "invoiceId"),
      command<add_invoice_payment>("add_invoice_payment", Integer, Locked, "payment"),
      command<delete_invoice_payment>("delete_invoice_payment", Null, Locked, "id", "invoiceId"),
      command<get_recurring_invoices>("get_recurring_invoices", List, Locked),
      command<create_recurring_invoice>("create_recurring_invoice", Integer, Locked, "invoice"),
      command<update_recurring_invoice>("update_recurring_invoice", Null, Locked, "invoice"),
      command<delete_recurring_invoice>("delete_recurring_invoice", Null, Locked, "id"),
      command<check_recurring_invoices>("check_recurring_invoices", List, Locked, "today"),
  };
  return commands;
}

}  // namespace hw
