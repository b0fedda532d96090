// The command functions of clients, projects, tasks and tags; their rows are in
// clients/commands.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "core/command.h"
#include "model/records.h"

namespace hw::clients {

// Clients and tasks (clients.cpp).
Answer get_clients(CommandContext& ctx);
Answer create_client(CommandContext& ctx, const Client& client);
Answer update_client(CommandContext& ctx, const Client& client);
Answer delete_client(CommandContext& ctx, int64_t id);
Answer get_client_dependents(CommandContext& ctx, int64_t client_id);
Answer create_task(CommandContext& ctx, const Task& task);
Answer update_task(CommandContext& ctx, const Task& task);
Answer delete_task(CommandContext& ctx, int64_t id);

// Projects and the task list (projects.cpp).
Answer get_projects(CommandContext& ctx);
Answer create_project(CommandContext& ctx, const Project& project);
Answer update_project(CommandContext& ctx, const Project& project);
Answer delete_project(CommandContext& ctx, int64_t id);
Answer get_project_dependents(CommandContext& ctx, int64_t project_id);
Answer get_tasks(CommandContext& ctx, int64_t project_id);

// Tags and entry tags (tags.cpp).
Answer get_tags(CommandContext& ctx);
Answer create_tag(CommandContext& ctx, const Tag& tag);
Answer update_tag(CommandContext& ctx, const Tag& tag);
Answer delete_tag(CommandContext& ctx, int64_t id);
Answer get_entry_tags(CommandContext& ctx, int64_t entry_id);
Answer set_entry_tags(CommandContext& ctx, int64_t entry_id, const std::vector<int64_t>& tag_ids);

}  // namespace hw::clients
