// Time entries: the list, the single-entry writes under the week-lock rule, the
// paged list, search, overlap, recent descriptions and the bulk edits.
#include <algorithm>

#include "model/records.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {
namespace {

// The page has more entries after it when limit + offset < total. SQLite reads
// a negative limit as no limit and a negative offset as 0, so such a page runs
// to the end. Written so that no sum can overflow.
bool page_has_more(int64_t limit, int64_t offset, int64_t total) {
  if (limit < 0) return false;
  return limit < total - std::max<int64_t>(offset, 0);
}

// "%" + text + "%", with the text's own "%", "_" and "\" matched literally.
std::string contains_pattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// Runs `per_id` for each id inside one transaction, refusing the whole call
// when any of the entries lies in a locked week. An empty list touches nothing.
template <typename PerId>
Answer bulk_edit(Database& db, const std::vector<int64_t>& ids, PerId per_id) {
  if (ids.empty()) return Answer::null();
  Transaction tx(db);
  LockedEntryCheck locked(db);
  for (int64_t id : ids) {
    if (locked(id)) throw Refusal(kLockedWeek);
    per_id(id);
  }
  tx.commit();
  return Answer::null();
}

// The rows an entry leaves behind: invoice lines keep their invoice and lose
// only their link to the entry, so no surviving invoice changes.
struct EntryDelete {
  explicit EntryDelete(Database& db)
      : unlink_lines(db.prepare("UPDATE invoice_items SET time_entry_id = NULL WHERE time_entry_id = ?1")),
        drop_tags(db.prepare("DELETE FROM entry_tags WHERE entry_id = ?1")),
        drop_entry(db.prepare("DELETE FROM time_entries WHERE id = ?1")) {}
  void operator()(int64_t id) {
    run_again(unlink_lines, id);
    run_again(drop_tags, id);
    run_again(drop_entry, id);
  }
  Statement unlink_lines, drop_tags, drop_entry;
};

}  // namespace

// Newest first: the entries whose day lies within both dates, or the latest 100.
Answer get_time_entries(CommandContext& ctx, const Args& args) {
  const auto start = args.opt<std::string>(0);
  const auto end = args.opt<std::string>(1);
  if (start && end) {
    return Answer::of(query_records<TimeEntry>(ctx.db(), sql::kEntriesInRange, *start, *end));
  }
  return Answer::of(query_records<TimeEntry>(ctx.db(), sql::kLatestEntries));
}

Answer create_time_entry(CommandContext& ctx, const Args& args) {
  const auto& entry = args.get<TimeEntry>(0);
  Database& db = ctx.db();
  require_open_week(db, entry.start_time);
  Statement insert = db.prepare(sql::kInsertEntry);
  bind_members(insert, entry, &TimeEntry::project_id, &TimeEntry::task_id, &TimeEntry::description,
               &TimeEntry::start_time, &TimeEntry::end_time, &TimeEntry::duration, &TimeEntry::billable);
  while (insert.step()) {
  }
  return Answer::integer(db.last_insert_rowid());
}

// Rewrites every data column. Neither the week the entry leaves nor the week
// it moves to may be locked.
Answer update_time_entry(CommandContext& ctx, const Args& args) {
  const auto& entry = args.get<TimeEntry>(0);
  Database& db = ctx.db();
  require_open_week(db, entry.start_time);
  if (entry.id && LockedEntryCheck(db)(*entry.id)) throw Refusal(kLockedWeek);
  Statement update = db.prepare(
      "UPDATE time_entries SET project_id = ?1, task_id = ?2, description = ?3, "
      "start_time = ?4, end_time = ?5, duration = ?6, billable = ?7 WHERE id = ?8");
  bind_members(update, entry, &TimeEntry::project_id, &TimeEntry::task_id, &TimeEntry::description,
               &TimeEntry::start_time, &TimeEntry::end_time, &TimeEntry::duration, &TimeEntry::billable,
               &TimeEntry::id);
  while (update.step()) {
  }
  return Answer::null();
}

Answer delete_time_entry(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  const auto start = db.query_value<std::string>("SELECT start_time FROM time_entries WHERE id = ?1", id);
  require_open_week(db, start);
  Transaction tx(db);
  EntryDelete remove(db);
  remove(id);
  tx.commit();
  return Answer::null();
}

// One page, newest first, with the count of all entries the filter admits.
Answer get_time_entries_paginated(CommandContext& ctx, const Args& args) {
  const auto start = args.opt<std::string>(0);
  const auto end = args.opt<std::string>(1);
  const int64_t limit = args.opt<int64_t>(2).value_or(50);
  const int64_t offset = args.opt<int64_t>(3).value_or(0);
  Database& db = ctx.db();
  int64_t total = 0;
  std::vector<TimeEntry> entries;
  if (start && end) {
    total = db.query_value<int64_t>(sql::kCountInRange, *start, *end);
    entries = query_records<TimeEntry>(db, sql::kPageInRange, *start, *end, limit, offset);
  } else {
    total = db.query_value<int64_t>(sql::kCountAll);
    entries = query_records<TimeEntry>(db, sql::kPage, limit, offset);
  }
  JsonWriter w;
  w.begin_object();
  w.key("entries");
  write_value(w, entries);
  w.key("total").integer(total);
  w.key("has_more").boolean(page_has_more(limit, offset, total));
  w.end_object();
  return Answer::json(w.take());
}

// Entries whose description contains the query as typed, newest first.
Answer search_entries(CommandContext& ctx, const Args& args) {
  const std::string pattern = contains_pattern(args.get<std::string>(0));
  const int64_t limit = args.opt<int64_t>(1).value_or(10);
  Statement stmt = ctx.db().prepare(sql::kSearch);
  stmt.bind_all(pattern, limit);
  JsonWriter w;
  w.begin_array();
  while (stmt.step()) {
    const auto id = stmt.get_i64(0);
    const auto project_id = stmt.get_i64(1);
    const auto description = stmt.get<OptText>(2);
    const auto start_time = stmt.get_text(3);
    const auto duration = stmt.get_i64(4);
    const auto project_name = stmt.get<OptText>(5);
    const auto project_color = stmt.get<OptText>(6);
    w.begin_object();
    w.key("description");
    write_value(w, description);
    w.key("duration").integer(duration);
    w.key("id").integer(id);
    w.key("project_color");
    write_value(w, project_color);
    w.key("project_id").integer(project_id);
    w.key("project_name");
    write_value(w, project_name);
    w.key("start_time").string(start_time);
    w.end_object();
  }
  w.end_array();
  return Answer::json(w.take());
}

// At most 50 distinct non-empty descriptions, the most used first.
Answer get_recent_descriptions(CommandContext& ctx, const Args&) {
  Statement stmt = ctx.db().prepare(
      "SELECT description, COUNT(*) as cnt FROM time_entries "
      "WHERE description IS NOT NULL AND description != '' "
      "GROUP BY description ORDER BY cnt DESC LIMIT 50");
  std::vector<std::string> descriptions;
  while (stmt.step()) descriptions.push_back(stmt.get_text(0));
  return Answer::of(descriptions);
}

// Finished entries that share time with [startTime, endTime), by text comparison.
Answer check_entry_overlap(CommandContext& ctx, const Args& args) {
  const auto& start = args.get<std::string>(0);
  const auto& end = args.get<std::string>(1);
  const auto exclude = args.opt<int64_t>(2);
  Database& db = ctx.db();
  Statement stmt = db.prepare(exclude ? sql::kOverlapExcluding : sql::kOverlap);
  if (exclude) stmt.bind_all(start, end, *exclude);
  else stmt.bind_all(start, end);
  JsonWriter w;
  w.begin_array();
  while (stmt.step()) {
    const auto id = stmt.get_i64(0);
    const auto description = stmt.get<OptText>(1);
    const auto start_time = stmt.get_text(2);
    const auto end_time = stmt.get_text(3);
    const auto project_name = stmt.get_text(4);
    w.begin_object();
    w.key("description");
    write_value(w, description);
    w.key("end_time").string(end_time);
    w.key("id").integer(id);
    w.key("project_name").string(project_name);
    w.key("start_time").string(start_time);
    w.end_object();
  }
  w.end_array();
  return Answer::json(w.take());
}

Answer bulk_delete_entries(CommandContext& ctx, const Args& args) {
  Database& db = ctx.db();
  const auto& ids = args.get<std::vector<int64_t>>(0);
  if (ids.empty()) return Answer::null();
  EntryDelete remove(db);
  return bulk_edit(db, ids, [&](int64_t id) { remove(id); });
}

Answer bulk_update_entries_project(CommandContext& ctx, const Args& args) {
  Database& db = ctx.db();
  const auto& ids = args.get<std::vector<int64_t>>(0);
  if (ids.empty()) return Answer::null();
  const int64_t project_id = args.get<int64_t>(1);
  Statement update = db.prepare("UPDATE time_entries SET project_id = ?1 WHERE id = ?2");
  return bulk_edit(db, ids, [&](int64_t id) { run_again(update, project_id, id); });
}

Answer bulk_update_entries_billable(CommandContext& ctx, const Args& args) {
  Database& db = ctx.db();
  const auto& ids = args.get<std::vector<int64_t>>(0);
  if (ids.empty()) return Answer::null();
  const int32_t billable = args.get<int32_t>(1);
  Statement update = db.prepare("UPDATE time_entries SET billable = ?1 WHERE id = ?2");
  return bulk_edit(db, ids, [&](int64_t id) { run_again(update, billable, id); });
}

}  // namespace hw::tracking
