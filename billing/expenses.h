// The command functions of expenses; their rows are in billing/commands.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "model/records.h"

namespace hw::billing {

Answer get_expenses(CommandContext& ctx, std::optional<int64_t> project_id, std::optional<std::string> start_date,
                    std::optional<std::string> end_date);
Answer create_expense(CommandContext& ctx, const Expense& expense);
Answer update_expense(CommandContext& ctx, const Expense& expense);
Answer delete_expense(CommandContext& ctx, int64_t id);
Answer get_uninvoiced_expenses(CommandContext& ctx, std::optional<int64_t> project_id,
                               std::optional<int64_t> client_id);
Answer mark_expenses_invoiced(CommandContext& ctx, const std::vector<int64_t>& ids, std::optional<int64_t> invoice_id);

// Whether `path` is, exactly, the receipt path of a stored expense: the only
// files the receipt viewer may show. The caller holds the database lock.
bool is_stored_receipt(Database& db, std::string_view path);

}  // namespace hw::billing
