// The command rows of clients, projects, tasks and tags.
#include "clients/commands.h"

#include "model/records.h"

namespace hw {

const std::vector<Command>& clients_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace clients;
  static const std::vector<Command> commands = {
      command<get_clients>("get_clients", List, Locked),
      command<create_client>("create_client", Integer, Locked, "client"),
      command<update_client>("update_client", Null, Locked, "client"),
      command<delete_client>("delete_client", Null, Locked, "id"),
      command<get_client_dependents>("get_client_dependents", Object, Locked, "clientId"),
      command<create_task>("create_task", Integer, Locked, "task"),
      command<update_task>("update_task", Null, Locked, "task"),
      command<delete_task>("delete_task", Null, Locked, "id"),
      command<get_projects>("get_projects", List, Locked),
      command<create_project>("create_project", Integer, Locked, "project"),
      command<update_project>("update_project", Null, Locked, "project"),
      command<delete_project>("delete_project", Null, Locked, "id"),
      command<get_project_dependents>("get_project_dependents", Object, Locked, "projectId"),
      command<get_tasks>("get_tasks", List, Locked, "projectId"),
      command<get_tags>("get_tags", List, Locked),
      command<create_tag>("create_tag", Integer, Locked, "tag"),
      command<update_tag>("update_tag", Null, Locked, "tag"),
      command<delete_tag>("delete_tag", Null, Locked, "id"),
      command<get_entry_tags>("get_entry_tags", List, Locked, "entryId"),
      command<set_entry_tags>("set_entry_tags", Null, Locked, "entryId", "tagIds"),
  };
  return commands;
}

}  // namespace hw
