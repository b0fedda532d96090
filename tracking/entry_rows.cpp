// What the Entries screen reads beside its rows' own fields, for many rows in
// one call: each row's tags and task name, and the CSV file of every entry its
// filters select, written here a row at a time to the file the user chose.
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "core/whole_file.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {
namespace {

// The bytes gathered before they go to the file.
constexpr size_t kChunk = size_t{1} << 20;

// One text cell as the page writes a CSV text cell: a text a spreadsheet would
// run as a formula (one beginning with "=", "+", "-", "@", a tab or a carriage
// return) gets a leading apostrophe inside double quotes; a text holding a
// comma, a double quote, a line feed or a carriage return goes in double
// quotes with each double quote doubled.
void append_text_cell(std::string& out, std::string_view text) {
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                                         text[0] == '\t' || text[0] == '\r');
  if (!formula && text.find_first_of("\",\n\r") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The hours of `seconds` with two decimals, as the page writes
// (seconds / 3600).toFixed(2): the double nearest the quotient, rounded to
// hundredths with a value exactly halfway going away from zero (printf would
// take the even one there).
void append_hours(std::string& out, int64_t seconds) {
  char text[48];
  // Exactly halfway between two hundredths only when the quotient is an odd
  // number of eighths (0.125, 0.375, ...), which a double holds exactly.
  const uint64_t magnitude = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
  if (magnitude % 450 == 0 && (magnitude / 450) % 2 == 1) {
    const uint64_t cents = (magnitude + 18) / 36;
    std::snprintf(text, sizeof text, "%s%llu.%02llu", seconds < 0 ? "-" : "", static_cast<unsigned long long>(cents / 100),
                  static_cast<unsigned long long>(cents % 100));
  } else {
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds) / 3600.0);
  }
  out += text;
}

// Every entry the filters select, latest start first (as instants; starts of
// the same instant newest text first, then by id; a start that names no
// instant last), with its day, project, client and task names.
constexpr const char* kExportRows =
    "SELECT te.id, te.project_id, te.task_id, te.description, te.start_time, te.end_time, te.duration, te.billable, "
    "local_date(te.start_time) AS day, p.id IS NOT NULL AS has_project, p.name AS project_name, "
    "c.name AS client_name, t.name AS task_name "
    "FROM time_entries te "
    "LEFT JOIN projects p ON p.id = te.project_id "
    "LEFT JOIN clients c ON c.id = p.client_id "
    "LEFT JOIN tasks t ON t.id = te.task_id "
    "WHERE (?1 IS NULL OR local_date(te.start_time) >= date(?1)) "
    "AND (?2 IS NULL OR local_date(te.start_time) <= date(?2)) "
    "AND (?3 IS NULL OR te.project_id = ?3) "
    "ORDER BY instant_of(te.start_time) DESC, te.start_time DESC, te.id";
// An entry's tags, by name.
constexpr const char* kTagsOfEntry =
    "SELECT et.tag_id, t.name FROM entry_tags et JOIN tags t ON t.id = et.tag_id WHERE et.entry_id = ?1 "
    "ORDER BY t.name";
constexpr const char* kTaskNameOfEntry =
    "SELECT t.name FROM time_entries te JOIN tasks t ON t.id = te.task_id WHERE te.id = ?1";

// The text of a column, or `absent` when it is NULL.
std::string text_or(const Statement& stmt, int index, std::string_view absent) {
  return stmt.is_null(index) ? std::string(absent) : stmt.get_text(index);
}

void write_entries_csv(Database& db, WholeFile& file, const std::optional<std::string>& start_date,
                       const std::optional<std::string>& end_date, std::optional<int64_t> project_id) {
  Statement rows = db.prepare(kExportRows);
  check_columns<TimeEntry>(rows);
  rows.bind_all(start_date, end_date, project_id);
  Statement tags = db.prepare(kTagsOfEntry);
  std::string out = "Date,Project,Client,Task,Description,Duration (hours),Billable,Tags";
  while (rows.step()) {
    const TimeEntry entry = read_row<TimeEntry>(rows);
    out += '\n';
    append_text_cell(out, text_or(rows, 8, ""));
    out += ',';
    append_text_cell(out, rows.get_i64(9) ? text_or(rows, 10, "Unknown Project") : "Unknown Project");
    out += ',';
    append_text_cell(out, text_or(rows, 11, ""));
    out += ',';
    append_text_cell(out, entry.task_id ? text_or(rows, 12, "") : "");
    out += ',';
    append_text_cell(out, entry.description.value_or(""));
    out += ',';
    append_hours(out, entry.duration);
    out += ',';
    append_text_cell(out, entry.billable == 1 ? "Yes" : "No");
    out += ',';
    std::string names;
    tags.reset();
    tags.bind_all(entry.id.value_or(0));
    while (tags.step()) {
      const std::string name = tags.get_text(1);
      if (name.empty()) continue;
      if (!names.empty()) names += "; ";
      names += name;
    }
    append_text_cell(out, names);
    if (out.size() >= kChunk) {
      file.write(out);
      out.clear();
    }
  }
  file.write(out);
}

}  // namespace

// The file goes through a partial file renamed over the chosen path only when
// it is whole: a failure at any point leaves what was there as it was.
Answer export_entries_csv(CommandContext& ctx, const std::string& path, const std::optional<std::string>& start_date,
                          const std::optional<std::string>& end_date, std::optional<int64_t> project_id) {
  if (auto refused = ctx.windows.check_write_path(path)) return Answer::error(*refused);
  if (path.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  try {
    WholeFile file(path);
    write_entries_csv(ctx.db(), file, start_date, end_date, project_id);
    file.commit();
  } catch (const std::exception& error) {
    return Answer::error(error.what());
  }
  return Answer::null();
}

Answer get_entry_decorations(CommandContext& ctx, const std::vector<int64_t>& ids) {
  Database& db = ctx.db();
  Statement tags = db.prepare(kTagsOfEntry);
  Statement task = db.prepare(kTaskNameOfEntry);
  JsonWriter w;
  w.begin_array();
  for (int64_t id : ids) {
    w.begin_object();
    w.key("id").integer(id);
    w.key("tag_ids").begin_array();
    tags.reset();
    tags.bind_all(id);
    while (tags.step()) w.integer(tags.get_i64(0));
    w.end_array();
    task.reset();
    task.bind_all(id);
    w.key("task_name");
    if (task.step() && !task.is_null(0)) w.string(task.get_text(0));
    else w.null();
    w.end_object();
  }
  w.end_array();
  return Answer::json(w.take());
}

}  // namespace hw::tracking
