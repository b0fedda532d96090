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

struct TemplateFields {
  std::string name;
  int64_t project_id = 0;
  OptInt task_id;
  OptText description;
  int64_t duration = 0;
  int64_t billable = 1;
};

// The stored fields with their defaults; refuses without a usable project_id.
TemplateFields template_fields(const Json& value) {
  TemplateFields fields;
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
  Statement stmt = ctx.db().prepare(
      "SELECT id, name, project_id, task_id, description, duration, billable, created_at "
      "FROM entry_templates ORDER BY name");
  JsonWriter w;
  w.begin_array();
  while (stmt.step()) {
    const auto id = stmt.get_i64(0);
    const auto name = stmt.get_text(1);
    const auto project_id = stmt.get_i64(2);
    const auto task_id = stmt.get<OptInt>(3);
    const auto description = stmt.get<OptText>(4);
    const auto duration = stmt.get_i64(5);
    const auto billable = stmt.get_i64(6);
    const auto created_at = stmt.get_text(7);
    SortedObject(w)
        .field("billable", billable)
        .field("created_at", created_at)
        .field("description", description)
        .field("duration", duration)
        .field("id", id)
        .field("name", name)
        .field("project_id", project_id)
        .field("task_id", task_id)
        .end();
  }
  w.end_array();
  return Answer::json(w.take());
}

Answer create_entry_template(CommandContext& ctx, const Json& value) {
  const TemplateFields t = template_fields(value);
  Database& db = ctx.db();
  db.execute(
      "INSERT INTO entry_templates (name, project_id, task_id, description, duration, billable) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      t.name, t.project_id, t.task_id, t.description, t.duration, t.billable);
  return Answer::integer(db.last_insert_rowid());
}

Answer update_entry_template(CommandContext& ctx, const Json& value) {
  const auto id = int_field(value, "id");
  if (!id) return Answer::error("id required");
  const TemplateFields t = template_fields(value);
  ctx.db().execute(
      "UPDATE entry_templates SET name=?1, project_id=?2, task_id=?3, description=?4, duration=?5, billable=?6 "
      "WHERE id=?7",
      t.name, t.project_id, t.task_id, t.description, t.duration, t.billable, *id);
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

// Stores everything but last_triggered; a missing `enabled` switches it on.
Answer create_recurring_entry(CommandContext& ctx, const RecurringEntry& entry) {
  RecurringEntry stored = entry;
  stored.enabled = entry.enabled.value_or(1);
  return Answer::integer(insert_record(ctx.db(), stored, {"last_triggered"}));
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
