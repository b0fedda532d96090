// The command functions of invoices and their lines; their rows are in
// billing/commands.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command.h"
#include "model/records.h"

namespace hw::billing {

Answer create_invoice(CommandContext& ctx, const Invoice& invoice);
Answer get_invoices(CommandContext& ctx);
Answer update_invoice(CommandContext& ctx, const Invoice& invoice);
Answer delete_invoice(CommandContext& ctx, int64_t id);
Answer update_invoice_template(CommandContext& ctx, int64_t id, const std::string& template_id);
Answer get_invoice_items(CommandContext& ctx, int64_t invoice_id);
Answer create_invoice_item(CommandContext& ctx, const InvoiceItem& item);
Answer delete_invoice_items(CommandContext& ctx, int64_t invoice_id);
Answer save_invoice_items_batch(CommandContext& ctx, int64_t invoice_id, const std::vector<Json>& items);

}  // namespace hw::billing
