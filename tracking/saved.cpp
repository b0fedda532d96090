// What the user saves to track with later: favorites, entry templates and
// recurring entries.
#include "tracking/tracking.h"

namespace hw::tracking {
namespace {

// ---- Entry templates: fields picked out of a free JSON value ----

std::optional<int64_t> int_field(const Json& value, const char* key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  return it == value.end() ? std::nullopt : json_i64(*it);
}

std::optional<std::string> text_field(const Json& value, const char* key) {
  if (!value.is_object()) return std::nullopt;
  auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The stored fields with their defaults; refuses without a usable project_id.
EntryTemplate template_fields(const Json& value) {
  EntryTemplate fields;
  const auto project_id = int_field(value, "project_id");
  if (!project_id) throw Refusal("project_id required");
  fields.project_id = *project_id;
  fields.name = text_field(value, "name").value_or("Untitled");
  fields.task_id = int_field(value, "task_id");
  fields.description = text_field(value, "description");
  fields.duration = int_field(value, "duration").value_or(0);
  fields.billable = int_field(value, "billable").value_or(1);
  return fields;
}

// The column the database fills when a template is made.
constexpr std::string_view kCreatedAt = "created_at";

}  // namespace

// ---- Favorites ----

Answer get_favorites(CommandContext& ctx) {
  static const std::string sql = select_sql<Favorite>("ORDER BY sort_order");
  return Answer::of(query_records<Favorite>(ctx.db(), sql));
}

Answer create_favorite(CommandContext& ctx, const Favorite& favorite) {
  return Answer::integer(insert_record(ctx.db(), favorite));
}

Answer delete_favorite(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM favorites WHERE id = ?1", id);
  return Answer::null();
}

// Each listed favorite takes its position in the list as its sort order, all or none.
Answer reorder_favorites(CommandContext& ctx, const std::vector<int64_t>& ids) {
  Database& db = ctx.db();
  Transaction tx(db);
  Statement update = db.prepare("UPDATE favorites SET sort_order = ?1 WHERE id = ?2");
  int64_t position = 0;
  for (int64_t id : ids) update.execute(position++, id);
  tx.commit();
  return Answer::null();
}

// ---- Entry templates ----

// By name, in byte order; each object's keys in byte order.
Answer get_entry_templates(CommandContext& ctx) {
  static const std::string sql = select_sql<EntryTemplate>("ORDER BY name");
  JsonWriter w;
  w.begin_array();
  for (const EntryTemplate& t : query_records<EntryTemplate>(ctx.db(), sql)) write_sorted(w, t);
  w.end_array();
  return Answer::json(w.take());
}

Answer create_entry_template(CommandContext& ctx, const Json& value) {
  return Answer::integer(insert_record(ctx.db(), template_fields(value), {kCreatedAt}));
}

Answer update_entry_template(CommandContext& ctx, const Json& value) {
  const auto id = int_field(value, "id");
  if (!id) return Answer::error("id required");
  EntryTemplate t = template_fields(value);
  t.id = id;
  update_record(ctx.db(), t, {kCreatedAt});
  return Answer::null();
}

Answer delete_entry_template(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM entry_templates WHERE id = ?1", id);
  return Answer::null();
}

// ---- Recurring entries ----

// In creation order.
Answer get_recurring_entries(CommandContext& ctx) {
  static const std::string sql = select_sql<RecurringEntry>("ORDER BY created_at, id");
  return Answer::of(query_records<RecurringEntry>(ctx.db(), sql));
}

// Stores everything but last_triggered; a missing `enabled` switches it on,
// here and in an update.
Answer create_recurring_entry(CommandContext& ctx, const RecurringEntry& entry) {
  return Answer::integer(insert_record(ctx.db(), entry, {"last_triggered"}));
}

Answer update_recurring_entry(CommandContext& ctx, const RecurringEntry& entry) {
  update_record(ctx.db(), entry, {"last_triggered"});
  return Answer::null();
}

Answer delete_recurring_entry(CommandContext& ctx, int64_t id) {
  ctx.db().execute("DELETE FROM recurring_entries WHERE id = ?1", id);
  return Answer::null();
}

Answer update_recurring_last_triggered(CommandContext& ctx, int64_t id, const std::string& last_triggered) {
  ctx.db().execute("UPDATE recurring_entries SET last_triggered = ?1 WHERE id = ?2", last_triggered, id);
  return Answer::null();
}

}  // namespace hw::tracking
