// The commands of reports, profitability, goals, budgets and task actuals.
#include "core/command.h"

namespace hw {

const std::vector<Command>& reports_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"get_reports", {string("startDate"), string("endDate")}, ResultKind::Object, true, not_implemented},
      {"get_project_budget_status", {integer("projectId"), string("today")}, ResultKind::Object, true,
       not_implemented},
      {"get_goal_progress", {string("today")}, ResultKind::Object, true, not_implemented},
      {"get_profitability_report", {string("startDate"), string("endDate")}, ResultKind::List, true, not_implemented},
      {"get_task_actuals", {integer("projectId")}, ResultKind::List, true, not_implemented},
  };
  return commands;
}

}  // namespace hw
