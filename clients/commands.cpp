// The command rows of clients, projects, tasks and tags.
#include "clients/commands.h"

#include "model/records.h"

namespace hw {

const std::vector<Command>& clients_commands() {
  using namespace arg;
  using namespace clients;
  static const std::vector<Command> commands = {
      {"get_clients", {}, ResultKind::List, true, get_clients},
      {"create_client", {record<Client>("client")}, ResultKind::Integer, true, create_client},
      {"update_client", {record<Client>("client")}, ResultKind::Null, true, update_client},
      {"delete_client", {integer("id")}, ResultKind::Null, true, delete_client},
      {"get_client_dependents", {integer("clientId")}, ResultKind::Object, true, get_client_dependents},
      {"create_task", {record<Task>("task")}, ResultKind::Integer, true, create_task},
      {"update_task", {record<Task>("task")}, ResultKind::Null, true, update_task},
      {"delete_task", {integer("id")}, ResultKind::Null, true, delete_task},
      {"get_projects", {}, ResultKind::List, true, get_projects},
      {"create_project", {record<Project>("project")}, ResultKind::Integer, true, create_project},
      {"update_project", {record<Project>("project")}, ResultKind::Null, true, update_project},
      {"delete_project", {integer("id")}, ResultKind::Null, true, delete_project},
      {"get_project_dependents", {integer("projectId")}, ResultKind::Object, true, get_project_dependents},
      {"get_tasks", {integer("projectId")}, ResultKind::List, true, get_tasks},
      {"get_tags", {}, ResultKind::List, true, get_tags},
      {"create_tag", {record<Tag>("tag")}, ResultKind::Integer, true, create_tag},
      {"update_tag", {record<Tag>("tag")}, ResultKind::Null, true, update_tag},
      {"delete_tag", {integer("id")}, ResultKind::Null, true, delete_tag},
      {"get_entry_tags", {integer("entryId")}, ResultKind::List, true, get_entry_tags},
      {"set_entry_tags", {integer("entryId"), integer_list("tagIds")}, ResultKind::Null, true, set_entry_tags},
  };
  return commands;
}

}  // namespace hw
