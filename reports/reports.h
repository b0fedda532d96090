// The command functions of the reports, budget status and goal progress; their
// rows are in reports/commands.cpp. They only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command.h"

namespace hw::reports {

// Seconds per project over a range of local days, with the total.
Answer get_reports(CommandContext& ctx, const std::string& start_date, const std::string& end_date);
// get_reports of several ranges ({startDate, endDate} each) in one call, in
// their order; a range whose report fails is null.
Answer get_reports_for_ranges(CommandContext& ctx, const std::vector<Json>& ranges);
// Per project over a range: hours, revenue at the project's rate, budget use, expenses, net profit.
Answer get_profitability_report(CommandContext& ctx, const std::string& start_date, const std::string& end_date);
// What the Reports screen draws from the entries of a range of local days:
// the billable and non-billable seconds, each kind's seconds by project, the
// count of each duration and the hours by local weekday and hour of start.
Answer get_entry_figures(CommandContext& ctx, const std::string& start_date, const std::string& end_date);
// Per task of a project: tracked time at any date against the task's estimate.
Answer get_task_actuals(CommandContext& ctx, int64_t project_id);

// One project's budget use, recent pace and completion estimate.
Answer get_project_budget_status(CommandContext& ctx, int64_t project_id, const std::string& today);
// The budget status of several projects in one call, keyed by id (each as
// get_project_budget_status answers it; one that fails is left out).
Answer get_project_budget_statuses(CommandContext& ctx, const std::vector<int64_t>& project_ids,
                                   const std::string& today);
// Seconds of `today` and of its week, and the streak of days with entries up to `today`.
Answer get_goal_progress(CommandContext& ctx, const std::string& today);

}  // namespace hw::reports
