// The import of time entries converted from other programs' files.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/restore.h"
#include "exchange/restore_parts.h"
#include "model/json.h"
#include "model/records.h"
#include "sqlite/database.h"

namespace hw::exchange {
namespace {

std::optional<int64_t> as_integer(const Json* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const uint64_t u = value->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  return value->get<int64_t>();
}

const std::string* as_text(const Json* value) {
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace

Answer import_entries(CommandContext& ctx, const std::vector<Json>& entries) {
  Database& db = ctx.db();
  Transaction tx(db);
  Statement find_project = db.prepare("SELECT id FROM projects WHERE name = ?1");
  // A new project takes its name and the page's defaults; the entries keep no task.
  Statement insert_project = db.prepare(insert_sql<Project>());
  Project new_project;
  new_project.color = "#F59E0B";
  Statement insert_entry = db.prepare(insert_sql<TimeEntry>());
  TimeEntry entry;
  int64_t count = 0;
  for (const Json& row : entries) {
    const std::string* start = as_text(find(row, "start_time"));
    if (start == nullptr || is_blank_text(*start)) continue;
    // A project named by blanks alone is the default one, as an absent name is.
    const std::string* project_text = as_text(find(row, "project"));
    const std::string_view project =
        project_text != nullptr && !is_blank_text(*project_text) ? std::string_view(*project_text) : "Imported";
    const std::string* description = as_text(find(row, "description"));
    const std::string* end = as_text(find(row, "end_time"));

    std::optional<int64_t> project_id;
    find_project.reset();
    find_project.bind_all(project);
    if (find_project.step()) project_id = find_project.get_i64(0);
    find_project.reset();
    if (!project_id) {
      new_project.name = project;
      bind_record(insert_project, new_project);
      insert_project.execute();
      project_id = db.last_insert_rowid();
    }
    entry.project_id = *project_id;
    entry.description = description != nullptr ? *description : std::string();
    entry.start_time = *start;
    entry.end_time = end != nullptr ? OptText(*end) : std::nullopt;
    entry.duration = as_integer(find(row, "duration")).value_or(0);
    entry.billable = as_integer(find(row, "billable")).value_or(1);
    bind_record(insert_entry, entry);
    insert_entry.execute();
    ++count;
  }
  tx.commit();
  return Answer::integer(count);
}

}  // namespace hw::exchange
