// The commands of clients, projects, tasks and tags.
#include "core/command.h"
#include "model/records.h"

namespace hw {

const std::vector<Command>& clients_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"get_clients", {}, ResultKind::List, true, not_implemented},
      {"create_client", {record<Client>("client")}, ResultKind::Integer, true, not_implemented},
      {"update_client", {record<Client>("client")}, ResultKind::Null, true, not_implemented},
      {"delete_client", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_client_dependents", {integer("clientId")}, ResultKind::Object, true, not_implemented},
      {"create_task", {record<Task>("task")}, ResultKind::Integer, true, not_implemented},
      {"update_task", {record<Task>("task")}, ResultKind::Null, true, not_implemented},
      {"delete_task", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_projects", {}, ResultKind::List, true, not_implemented},
      {"create_project", {record<Project>("project")}, ResultKind::Integer, true, not_implemented},
      {"update_project", {record<Project>("project")}, ResultKind::Null, true, not_implemented},
      {"delete_project", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_project_dependents", {integer("projectId")}, ResultKind::Object, true, not_implemented},
      {"get_tasks", {integer("projectId")}, ResultKind::List, true, not_implemented},
      {"get_tags", {}, ResultKind::List, true, not_implemented},
      {"create_tag", {record<Tag>("tag")}, ResultKind::Integer, true, not_implemented},
      {"update_tag", {record<Tag>("tag")}, ResultKind::Null, true, not_implemented},
      {"delete_tag", {integer("id")}, ResultKind::Null, true, not_implemented},
      {"get_entry_tags", {integer("entryId")}, ResultKind::List, true, not_implemented},
      {"set_entry_tags", {integer("entryId"), integer_list("tagIds")}, ResultKind::Null, true, not_implemented},
  };
  return commands;
}

}  // namespace hw
