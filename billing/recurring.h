// The command functions of invoice schedules and their generator; their rows
// are in billing/commands.cpp.
#pragma once

#include <string>

#include "core/command.h"
#include "model/records.h"

namespace hw::billing {

Answer get_recurring_invoices(CommandContext& ctx);
Answer create_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule);
Answer update_recurring_invoice(CommandContext& ctx, const RecurringInvoice& schedule);
Answer delete_recurring_invoice(CommandContext& ctx, int64_t id);
Answer check_recurring_invoices(CommandContext& ctx, const std::string& today);

}  // namespace hw::billing
