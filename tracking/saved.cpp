// What the user saves to track with later: favorites, entry templates and
// recurring entries.
#include "model/records.h"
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

Answer get_favorites(CommandContext& ctx, const Args&) {
  return Answer::of(query_records<Favorite>(
      ctx.db(), "SELECT id, project_id, task_id, description, sort_order FROM favorites ORDER BY sort_order"));
}

Answer create_favorite(CommandContext& ctx, const Args& args) {
  const auto& fav = args.get<Favorite>(0);
  Database& db = ctx.db();
  db.execute("INSERT INTO favorites (project_id, task_id, description, sort_order) VALUES (?1, ?2, ?3, ?4)",
             fav.project_id, fav.task_id, fav.description, fav.sort_order);
  return Answer::integer(db.last_insert_rowid());
}

Answer delete_favorite(CommandContext& ctx, const Args& args) {
  ctx.db().execute("DELETE FROM favorites WHERE id = ?1", args.get<int64_t>(0));
  return Answer::null();
}

// Each listed favorite takes its position in the list as its sort order, all or none.
Answer reorder_favorites(CommandContext& ctx, const Args& args) {
  const auto& ids = args.get<std::vector<int64_t>>(0);
  Database& db = ctx.db();
  Transaction tx(db);
  Statement update = db.prepare("UPDATE favorites SET sort_order = ?1 WHERE id = ?2");
  int64_t position = 0;
  for (int64_t id : ids) run_again(update, position++, id);
  tx.commit();
  return Answer::null();
}

// ---- Entry templates ----

// By name, in byte order; each object's keys in byte order.
Answer get_entry_templates(CommandContext& ctx, const Args&) {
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
    w.begin_object();
    w.key("billable").integer(billable);
    w.key("created_at").string(created_at);
    w.key("description");
    write_value(w, description);
    w.key("duration").integer(duration);
    w.key("id").integer(id);
    w.key("name").string(name);
    w.key("project_id").integer(project_id);
    w.key("task_id");
    write_value(w, task_id);
    w.end_object();
  }
  w.end_array();
  return Answer::json(w.take());
}

Answer create_entry_template(CommandContext& ctx, const Args& args) {
  const TemplateFields t = template_fields(args.get<Json>(0));
  Database& db = ctx.db();
  db.execute(
      "INSERT INTO entry_templates (name, project_id, task_id, description, duration, billable) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      t.name, t.project_id, t.task_id, t.description, t.duration, t.billable);
  return Answer::integer(db.last_insert_rowid());
}

Answer update_entry_template(CommandContext& ctx, const Args& args) {
  const Json& value = args.get<Json>(0);
  const auto id = int_field(value, "id");
  if (!id) throw Refusal("id required");
  const TemplateFields t = template_fields(value);
  ctx.db().execute(
      "UPDATE entry_templates SET name=?1, project_id=?2, task_id=?3, description=?4, duration=?5, billable=?6 "
      "WHERE id=?7",
      t.name, t.project_id, t.task_id, t.description, t.duration, t.billable, *id);
  return Answer::null();
}

Answer delete_entry_template(CommandContext& ctx, const Args& args) {
  ctx.db().execute("DELETE FROM entry_templates WHERE id = ?1", args.get<int64_t>(0));
  return Answer::null();
}

// ---- Recurring entries ----

// In creation order.
Answer get_recurring_entries(CommandContext& ctx, const Args&) {
  return Answer::of(query_records<RecurringEntry>(
      ctx.db(),
      "SELECT id, project_id, task_id, description, duration, recurrence_rule, time_of_day, mode, enabled, "
      "last_triggered FROM recurring_entries ORDER BY created_at, id"));
}

// Stores everything but last_triggered; a missing `enabled` switches it on.
Answer create_recurring_entry(CommandContext& ctx, const Args& args) {
  const auto& e = args.get<RecurringEntry>(0);
  Database& db = ctx.db();
  db.execute(
      "INSERT INTO recurring_entries (project_id, task_id, description, duration, recurrence_rule, time_of_day, "
      "mode, enabled) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      e.project_id, e.task_id, e.description, e.duration, e.recurrence_rule, e.time_of_day, e.mode,
      e.enabled.value_or(1));
  return Answer::integer(db.last_insert_rowid());
}

Answer update_recurring_entry(CommandContext& ctx, const Args& args) {
  const auto& e = args.get<RecurringEntry>(0);
  ctx.db().execute(
      "UPDATE recurring_entries SET project_id = ?1, task_id = ?2, description = ?3, duration = ?4, "
      "recurrence_rule = ?5, time_of_day = ?6, mode = ?7, enabled = ?8 WHERE id = ?9",
      e.project_id, e.task_id, e.description, e.duration, e.recurrence_rule, e.time_of_day, e.mode, e.enabled, e.id);
  return Answer::null();
}

Answer delete_recurring_entry(CommandContext& ctx, const Args& args) {
  ctx.db().execute("DELETE FROM recurring_entries WHERE id = ?1", args.get<int64_t>(0));
  return Answer::null();
}

Answer update_recurring_last_triggered(CommandContext& ctx, const Args& args) {
  ctx.db().execute("UPDATE recurring_entries SET last_triggered = ?1 WHERE id = ?2", args.get<std::string>(1),
                   args.get<int64_t>(0));
  return Answer::null();
}

}  // namespace hw::tracking
