// The command functions of clients, projects, tasks and tags; their rows are in
// clients/commands.cpp.
#pragma once

#include "core/command.h"

namespace hw::clients {

// Clients and tasks (clients.cpp).
Answer get_clients(CommandContext& ctx, const Args& args);
Answer create_client(CommandContext& ctx, const Args& args);
Answer update_client(CommandContext& ctx, const Args& args);
Answer delete_client(CommandContext& ctx, const Args& args);
Answer get_client_dependents(CommandContext& ctx, const Args& args);
Answer create_task(CommandContext& ctx, const Args& args);
Answer update_task(CommandContext& ctx, const Args& args);
Answer delete_task(CommandContext& ctx, const Args& args);

// Projects and the task list (projects.cpp).
Answer get_projects(CommandContext& ctx, const Args& args);
Answer create_project(CommandContext& ctx, const Args& args);
Answer update_project(CommandContext& ctx, const Args& args);
Answer delete_project(CommandContext& ctx, const Args& args);
Answer get_project_dependents(CommandContext& ctx, const Args& args);
Answer get_tasks(CommandContext& ctx, const Args& args);

// Tags and entry tags (tags.cpp).
Answer get_tags(CommandContext& ctx, const Args& args);
Answer create_tag(CommandContext& ctx, const Args& args);
Answer update_tag(CommandContext& ctx, const Args& args);
Answer delete_tag(CommandContext& ctx, const Args& args);
Answer get_entry_tags(CommandContext& ctx, const Args& args);
Answer set_entry_tags(CommandContext& ctx, const Args& args);

}  // namespace hw::clients
