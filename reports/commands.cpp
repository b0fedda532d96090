// The commands of reports, profitability, goals, budgets and task actuals.
#include "core/command.h"
#include "reports/reports.h"

namespace hw {

const std::vector<Command>& reports_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace reports;
  static const std::vector<Command> commands = {
      command<get_reports>("get_reports", Object, Locked, "startDate", "endDate"),
      command<get_reports_for_ranges>("get_reports_for_ranges", List, Locked, "ranges"),
      command<get_project_budget_status>("get_project_budget_status", Object, Locked, "projectId", "today"),
      command<get_project_budget_statuses>("get_project_budget_statuses", Object, Locked, "projectIds", "today"),
      command<get_goal_progress>("get_goal_progress", Object, Locked, "today"),
      command<get_profitability_report>("get_profitability_report", List, Locked, "startDate", "endDate"),
      command<get_entry_figures>("get_entry_figures", Object, Locked, "startDate", "endDate"),
      command<get_task_actuals>("get_task_actuals", List, Locked, "projectId"),
  };
  return commands;
}

}  // namespace hw
