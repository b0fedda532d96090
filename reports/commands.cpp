// The commands of reports, profitability, goals, budgets and task actuals.
#include "core/command.h"

namespace hw {

const std::vector<Command>& reports_commands() {
  using enum ResultKind;
  using enum Runs;
  static const std::vector<Command> commands = {
      command<not_implemented<const std::string&, const std::string&>>("get_reports", Object, Locked, "startDate", "endDate"),
      command<not_implemented<int64_t, const std::string&>>("get_project_budget_status", Object, Locked, "projectId", "today"),
      command<not_implemented<const std::string&>>("get_goal_progress", Object, Locked, "today"),
      command<not_implemented<const std::string&, const std::string&>>("get_profitability_report", List, Locked, "startDate", "endDate"),
      command<not_implemented<int64_t>>("get_task_actuals", List, Locked, "projectId"),
  };
  return commands;
}

}  // namespace hw
