// The command functions of an invoice's status and its payments; their rows
// are in billing/commands.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "core/command.h"
#include "model/records.h"

namespace hw::billing {

Answer update_invoice_status(CommandContext& ctx, int64_t id, const std::string& status);
Answer check_overdue_invoices(CommandContext& ctx, const std::string& today);
Answer get_invoice_payments(CommandContext& ctx, int64_t invoice_id);
Answer add_invoice_payment(CommandContext& ctx, const InvoicePayment& payment);
Answer delete_invoice_payment(CommandContext& ctx, int64_t id, int64_t invoice_id);

}  // namespace hw::billing
