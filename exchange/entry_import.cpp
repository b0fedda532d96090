// The import of time entries converted from other programs' files.
#include "exchange/entry_import.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/restore.h"
#include "exchange/restore_parts.h"
#include "model/json.h"
#include "sqlite/stored_time.h"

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

EntryInserter::EntryInserter(Database& db)
    : db_(db),
      find_project_(db.prepare("SELECT id FROM projects WHERE name = ?1")),
      insert_project_(db.prepare(insert_sql<Project>())),
      insert_entry_(db.prepare(insert_sql<TimeEntry>())) {
  // A new project takes its name and the page's defaults; the entries keep no task.
  new_project_.color = "#F59E0B";
}

void EntryInserter::insert(std::string_view project, std::string_view description, std::string_view start,
                           OptText end, int64_t duration, int64_t billable) {
  std::optional<int64_t> project_id;
  find_project_.reset();
  find_project_.bind_all(project);
  if (find_project_.step()) project_id = find_project_.get_i64(0);
  find_project_.reset();
  if (!project_id) {
    new_project_.name = project;
    bind_record(insert_project_, new_project_);
    insert_project_.execute();
    project_id = db_.last_insert_rowid();
  }
  entry_.project_id = *project_id;
  entry_.description = description;
  entry_.start_time = start;
  entry_.end_time = std::move(end);
  entry_.duration = duration;
  entry_.billable = billable;
  bind_record(insert_entry_, entry_);
  insert_entry_.execute();
}

// A row without a start is passed over; one whose start names no time on a
// day that exists is refused with everything else, as create_time_entry
// refuses it.
Answer import_entries(CommandContext& ctx, const std::vector<Json>& entries) {
  Database& db = ctx.db();
  Transaction tx(db);
  EntryInserter inserter(db);
  int64_t count = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Json& row = entries[i];
    const std::string* start = as_text(find(row, "start_time"));
    if (start == nullptr || is_blank_text(*start)) continue;
    if (!start_instant_ms(*start)) {
      throw Refusal("entries[" + std::to_string(i) + "]: " + unreadable_time_text("start time", *start));
    }
    // A project named by blanks alone is the default one, as an absent name is.
    const std::string* project_text = as_text(find(row, "project"));
    const std::string_view project =
        project_text != nullptr && !is_blank_text(*project_text) ? std::string_view(*project_text) : "Imported";
    const std::string* description = as_text(find(row, "description"));
    const std::string* end = as_text(find(row, "end_time"));
    inserter.insert(project, description != nullptr ? std::string_view(*description) : std::string_view(), *start,
                    end != nullptr ? OptText(*end) : std::nullopt, as_integer(find(row, "duration")).value_or(0),
                    as_integer(find(row, "billable")).value_or(1));
    ++count;
  }
  tx.commit();
  return Answer::integer(count);
}

}  // namespace hw::exchange
