// Time entries: the list, the single-entry writes under the week-lock rule, the
// paged list, search, overlap and the bulk edits.
#include <algorithm>

#include "core/dependents.h"
#include "sqlite/stored_time.h"
#include "tracking/statements.h"
#include "tracking/tracking.h"

namespace hw::tracking {

// A finished entry that shares time with a span, with its project's name (sql::kOverlap).
struct OverlappingEntry {
  int64_t id = 0;
  OptText description;
  std::string start_time, end_time, project_name;
};

// An entry that a search found, with its project's name and colour (sql::kSearch).
struct FoundEntry {
  int64_t id = 0;
  int64_t project_id = 0;
  OptText description;
  std::string start_time;
  int64_t duration = 0;
  OptText project_name, project_color;
};

}  // namespace hw::tracking

template <>
struct hw::RecordInfo<hw::tracking::OverlappingEntry> {
  using R = hw::tracking::OverlappingEntry;
  static constexpr std::string_view name = "OverlappingEntry";
  static constexpr auto fields =
      std::make_tuple(Field{"id", &R::id}, Field{"description", &R::description}, Field{"start_time", &R::start_time},
                      Field{"end_time", &R::end_time}, Field{"project_name", &R::project_name});
};

template <>
struct hw::RecordInfo<hw::tracking::FoundEntry> {
  using R = hw::tracking::FoundEntry;
  static constexpr std::string_view name = "FoundEntry";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &R::id}, Field{"project_id", &R::project_id}, Field{"description", &R::description},
      Field{"start_time", &R::start_time}, Field{"duration", &R::duration}, Field{"project_name", &R::project_name},
      Field{"project_color", &R::project_color});
};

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

// A page beyond the middle of the list, picked from the list's other end:
// `limit` rows after skipping `offset` from the oldest. The same rows, with
// fewer kept while sorting.
struct FromOldest {
  int64_t limit, offset;
};

std::optional<FromOldest> from_oldest(int64_t limit, int64_t offset, int64_t total) {
  const int64_t skip = std::max<int64_t>(offset, 0);
  if (skip >= total) return std::nullopt;
  const int64_t rows = limit < 0 ? total - skip : std::min(limit, total - skip);
  const int64_t mirrored = total - skip - rows;
  if (mirrored >= skip) return std::nullopt;
  return FromOldest{rows, mirrored};
}

// A read that sees one state of the database from its first statement to its
// last (a count and the page it counts).
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db) : db_(db) { db_.exec("BEGIN"); }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ~ReadSnapshot() {
    try {
      if (db_.in_transaction()) db_.exec("COMMIT");
    } catch (const DbError&) {
      try {
        if (db_.in_transaction()) db_.exec("ROLLBACK");
      } catch (const DbError&) {
      }
    }
  }

 private:
  Database& db_;
};

// One pass over (id, start_time) rows, newest first as the list orders them
// (start_time descending as SQLite compares texts, ties in ascending id): the
// count of all rows and the ids of the first `keep`. Nothing when a start is
// not a text, which SQLite orders by its storage class: the statements decide
// then.
struct NewestPass {
  int64_t total = 0;
  std::vector<int64_t> ids;
};

std::optional<NewestPass> newest_first(Statement& pairs, size_t keep) {
  struct Kept {
    std::string start;
    int64_t id = 0;
  };
  const auto earlier = [](std::string_view a, int64_t a_id, std::string_view b, int64_t b_id) {
    const int order = a.compare(b);  // bytes as unsigned, then length: SQLite's BINARY collation
    return order != 0 ? order > 0 : a_id < b_id;
  };
  const auto in_order = [&](const Kept& a, const Kept& b) { return earlier(a.start, a.id, b.start, b.id); };
  // Candidates gather up to twice `keep`; then the first `keep` of them are
  // kept and the last of those becomes the bar a later row must pass. The
  // slots keep their text buffers, so a pass allocates only while it fills them.
  std::vector<Kept> rows(2 * keep);
  size_t count = 0;
  std::optional<Kept> bar;
  NewestPass pass;
  while (pairs.step()) {
    const auto start = pairs.text_view(1);
    if (!start) return std::nullopt;
    ++pass.total;
    if (keep == 0) continue;
    const int64_t id = pairs.get_i64(0);
    if (bar && !earlier(*start, id, bar->start, bar->id)) continue;
    rows[count].start.assign(start->data(), start->size());
    rows[count].id = id;
    if (++count == rows.size()) {
      std::nth_element(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep - 1), rows.end(), in_order);
      bar = rows[keep - 1];
      count = keep;
    }
  }
  std::sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count), in_order);
  for (size_t i = 0; i < count && i < keep; ++i) pass.ids.push_back(rows[i].id);
  return pass;
}

// Pages that lie this close to the newest entry are picked in one pass that
// counts as well; deeper ones by the statements.
constexpr int64_t kMostKeptInOnePass = 1000;

struct Page {
  int64_t total = 0;
  std::vector<TimeEntry> entries;
};

// The `limit` entries after the newest `offset` among those `pairs` reads
// (with `values` bound), and their count, in one pass; nothing when the page
// lies too deep or the pass cannot decide.
template <typename... Values>
std::optional<Page> page_in_one_pass(Database& db, const char* pairs, int64_t limit, int64_t offset,
                                     const Values&... values) {
  const int64_t skip = std::max<int64_t>(offset, 0);
  if (limit < 0 || limit > kMostKeptInOnePass || skip > kMostKeptInOnePass - limit) return std::nullopt;
  Statement stmt = db.prepare(pairs);
  stmt.bind_all(values...);
  auto pass = newest_first(stmt, static_cast<size_t>(skip + limit));
  if (!pass) return std::nullopt;
  Page page;
  page.total = pass->total;
  for (size_t i = static_cast<size_t>(skip); i < pass->ids.size(); ++i) {
    for (TimeEntry& entry : query_records<TimeEntry>(db, sql::kEntryById, pass->ids[i])) {
      page.entries.push_back(std::move(entry));
    }
  }
  return page;
}

// A start an entry can be kept with: refused by name when it is blank or is
// no date and time on a day that exists, before anything is read or written.
void require_start(const std::string& start) {
  require_text(start, "Start time");
  required_start(start);
}

// The date a week before (`days` -7) or after (7) an instant, as the overlap's
// scan bounds compare it with stored texts; beyond the years 0 to 9999 a bound
// that every stored time passes ("" below, ":" above every digit and "-").
std::string scan_bound(int64_t instant, int64_t days) {
  const int64_t day = floor_div(instant, kDayMs);
  const std::optional<CivilDate> date = add_days(CivilDate{1970, 1, 1}, day + days);
  if (!date || date->year < 0 || date->year > 9999) return days < 0 ? "" : ":";
  return format_calendar_date(*date);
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

}  // namespace

// Newest first: the entries whose day lies within both dates, or the latest 100.
Answer get_time_entries(CommandContext& ctx, const std::optional<std::string>& start,
                        const std::optional<std::string>& end) {
  Database& db = ctx.db();
  if (start && end) return Answer::of(query_records<TimeEntry>(db, sql::kEntriesInRange, *start, *end));
  ReadSnapshot snapshot(db);
  if (auto latest = page_in_one_pass(db, sql::kStarts, 100, 0)) return Answer::of(latest->entries);
  return Answer::of(query_records<TimeEntry>(db, sql::kLatestEntries));
}

// Summed here: the page only needs the count and the total of what would
// otherwise be every entry of the range.
Answer get_billable_time(CommandContext& ctx, int64_t project_id, const std::string& start_date,
                         const std::string& end_date) {
  Statement stmt = ctx.db().prepare(sql::kBillableInRange);
  stmt.bind_all(start_date, end_date, project_id);
  stmt.step();
  JsonWriter w;
  w.begin_object();
  w.key("count").integer(stmt.get_i64(0));
  w.key("seconds").integer(stmt.get_i64(1));
  w.end_object();
  return Answer::json(w.take());
}

// The week-lock check and the write run under one transaction, so no lock
// can come between them.
Answer create_time_entry(CommandContext& ctx, const TimeEntry& entry) {
  require_start(entry.start_time);
  Database& db = ctx.db();
  Transaction tx(db);
  require_open_week(db, entry.start_time);
  const int64_t id = insert_record(db, entry);
  tx.commit();
  return Answer::integer(id);
}

// Rewrites every data column. Neither the week the entry leaves nor the week
// it moves to may be locked.
Answer update_time_entry(CommandContext& ctx, const TimeEntry& entry) {
  require_start(entry.start_time);
  Database& db = ctx.db();
  Transaction tx(db);
  require_open_week(db, entry.start_time);
  if (entry.id && LockedEntryCheck(db)(*entry.id)) return Answer::error(std::string(kLockedWeek));
  update_record(db, entry);
  tx.commit();
  return Answer::null();
}

// An entry whose start belongs to no week (one the entry commands would not
// store) is deleted whatever weeks are locked.
Answer delete_time_entry(CommandContext& ctx, int64_t id) {
  Database& db = ctx.db();
  Transaction tx(db);
  const auto start = db.query_value<std::string>(sql::kEntryStart, id);
  require_open_week(db, start);
  EntryDelete remove(db);
  remove(id);
  tx.commit();
  return Answer::null();
}

// One page, newest first, with the count of all entries the filter admits
// (the dates when both are given, the project when one is).
Answer get_time_entries_paginated(CommandContext& ctx, const std::optional<std::string>& start,
                                  const std::optional<std::string>& end, std::optional<int64_t> page_limit,
                                  std::optional<int64_t> page_offset, std::optional<int64_t> project_id) {
  const int64_t limit = page_limit.value_or(50);
  const int64_t offset = page_offset.value_or(0);
  Database& db = ctx.db();
  int64_t total = 0;
  std::vector<TimeEntry> entries;
  {
    ReadSnapshot snapshot(db);
    if (project_id) {
      // A project's entries are few beside all of them: counted and paged by their own query.
      if (start && end) {
        total = db.query_value<int64_t>(sql::kCountOfProjectInRange, *start, *end, *project_id);
        entries = query_records<TimeEntry>(db, sql::kPageOfProjectInRange, *start, *end, *project_id, limit, offset);
      } else {
        total = db.query_value<int64_t>(sql::kCountOfProject, *project_id);
        entries = query_records<TimeEntry>(db, sql::kPageOfProject, *project_id, limit, offset);
      }
    } else if (std::optional<Page> near = start && end
                                             ? page_in_one_pass(db, sql::kStartsInRange, limit, offset, *start, *end)
                                             : page_in_one_pass(db, sql::kStarts, limit, offset)) {
      total = near->total;
      entries = std::move(near->entries);
    } else if (start && end) {
      total = db.query_value<int64_t>(sql::kCountInRange, *start, *end);
      if (auto far = from_oldest(limit, offset, total)) {
        entries = query_records<TimeEntry>(db, sql::kPageInRangeFromOldest, *start, *end, far->limit, far->offset);
      } else {
        entries = query_records<TimeEntry>(db, sql::kPageInRange, *start, *end, limit, offset);
      }
    } else {
      total = db.query_value<int64_t>(sql::kCountAll);
      if (auto far = from_oldest(limit, offset, total)) {
        entries = query_records<TimeEntry>(db, sql::kPageFromOldest, far->limit, far->offset);
      } else {
        entries = query_records<TimeEntry>(db, sql::kPage, limit, offset);
      }
    }
  }
  // The keys in this order, as the page list expects them (not byte order).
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
Answer search_entries(CommandContext& ctx, const std::string& query, std::optional<int64_t> limit) {
  JsonWriter w;
  w.begin_array();
  for (const FoundEntry& entry :
       query_records<FoundEntry>(ctx.db(), sql::kSearch, contains_pattern(query), limit.value_or(10))) {
    write_sorted(w, entry);
  }
  w.end_array();
  return Answer::json(w.take());
}

// Finished entries that share time with [startTime, endTime), compared as the
// instants the times name, in the order of their start texts.
Answer check_entry_overlap(CommandContext& ctx, const std::string& start, const std::string& end,
                           std::optional<int64_t> exclude) {
  const int64_t from = required_instant("start time", start);
  const int64_t to = required_instant("end time", end);
  const std::string low = scan_bound(from, -7), high = scan_bound(to, 7);
  Database& db = ctx.db();
  JsonWriter w;
  w.begin_array();
  for (const OverlappingEntry& entry :
       exclude ? query_records<OverlappingEntry>(db, sql::kOverlapExcluding, low, high, from, to, *exclude)
               : query_records<OverlappingEntry>(db, sql::kOverlap, low, high, from, to)) {
    write_sorted(w, entry);
  }
  w.end_array();
  return Answer::json(w.take());
}

Answer bulk_delete_entries(CommandContext& ctx, const std::vector<int64_t>& ids) {
  Database& db = ctx.db();
  if (ids.empty()) return Answer::null();
  EntryDelete remove(db);
  return bulk_edit(db, ids, [&](int64_t id) { remove(id); });
}

Answer bulk_update_entries_project(CommandContext& ctx, const std::vector<int64_t>& ids, int64_t project_id) {
  Database& db = ctx.db();
  if (ids.empty()) return Answer::null();
  Statement update = db.prepare("UPDATE time_entries SET project_id = ?1 WHERE id = ?2");
  return bulk_edit(db, ids, [&](int64_t id) { update.execute(project_id, id); });
}

Answer bulk_update_entries_billable(CommandContext& ctx, const std::vector<int64_t>& ids, int32_t billable) {
  Database& db = ctx.db();
  if (ids.empty()) return Answer::null();
  Statement update = db.prepare("UPDATE time_entries SET billable = ?1 WHERE id = ?2");
  return bulk_edit(db, ids, [&](int64_t id) { update.execute(billable, id); });
}

}  // namespace hw::tracking
