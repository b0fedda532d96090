#include "exchange/restore.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "model/json.h"
#include "sqlite/database.h"

namespace hw::exchange {
namespace {

// ---- Reading a row object's values ----

// The value kinds of a document's cells; any other kind (null included) counts
// as absent.
enum class Kind {
  Text,     // a string
  Integer,  // a number without fraction or exponent that fits 64 bits
  Number,   // any number, as a 64-bit float
  Int32,    // an integer, stored as its low 32 bits
  Flag,     // true, or an integer other than 0
};

const Json* find(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(std::string(key));
  return it == row.end() ? nullptr : &*it;
}

std::optional<int64_t> as_integer(const Json* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const uint64_t u = value->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  return value->get<int64_t>();
}

std::optional<double> as_number(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (auto digits = big_integer_digits(*value)) return std::strtod(digits->c_str(), nullptr);
  return std::nullopt;
}

const std::string* as_text(const Json* value) {
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// ---- The tables' rules ----

// The rows whose ids the document's references name.
enum class Ids { None, Clients, Projects, Tasks, Entries, Tags, Invoices, Sources, Count };

struct Fallback {
  enum { Null, Integer, Number, Text } kind = Null;
  int64_t integer = 0;
  double number = 0;
  std::string_view text;
};
constexpr Fallback kNull{};
constexpr Fallback integer(int64_t value) { return {Fallback::Integer, value, 0, {}}; }
constexpr Fallback number(double value) { return {Fallback::Number, 0, value, {}}; }
constexpr Fallback text(std::string_view value) { return {Fallback::Text, 0, 0, value}; }

struct Field {
  std::string_view key;
  Kind kind;
  Fallback fallback = kNull;
  bool required = false;  // absent, of another kind or an empty text: the row is skipped
  Ids ref = Ids::None;    // a reference to a row of that table
};

Field required(std::string_view key, Kind kind, Ids ref = Ids::None) { return {key, kind, kNull, true, ref}; }
Field ref(std::string_view key, Ids ids, Fallback fallback = kNull) { return {key, Kind::Integer, fallback, false, ids}; }

enum Counted { kClients, kEntries, kProjects, kTags, kTasks, kNotCounted };

struct Rule {
  std::string_view key;
  std::string_view sql;
  std::vector<Field> fields;  // in the order of the statement's parameters
  bool stops;                 // a refused row ends the restore (else it is skipped)
  Counted counted;
  Ids own;  // the ids its rows receive, for later references
};

const std::vector<Rule>& rules() {
  using enum Kind;
  static const std::vector<Rule> list = {
      {"clients",
       "INSERT OR IGNORE INTO clients (name, email, address, company, phone, tax_id, payment_terms, notes, currency) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
       {required("name", Text), {"email", Text}, {"address", Text}, {"company", Text}, {"phone", Text},
        {"tax_id", Text}, {"payment_terms", Text}, {"notes", Text}, {"currency", Text}},
       true, kClients, Ids::Clients},
      {"projects",
       "INSERT OR IGNORE INTO projects (client_id, name, hourly_rate, color, archived, budget_hours, budget_amount, "
       "rounding_override, notes, currency) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
       {ref("client_id", Ids::Clients), required("name", Text), {"hourly_rate", Number, number(0)},
        {"color", Text, text("#F59E0B")}, {"archived", Flag}, {"budget_hours", Number}, {"budget_amount", Number},
        {"rounding_override", Int32}, {"notes", Text}, {"currency", Text}},
       true, kProjects, Ids::Projects},
      {"tags", "INSERT OR IGNORE INTO tags (name, color) VALUES (?1, ?2)",
       {required("name", Text), {"color", Text, text("#6B7280")}}, true, kTags, Ids::Tags},
      {"tasks",
       "INSERT OR IGNORE INTO tasks (project_id, name, estimated_hours, hourly_rate) VALUES (?1, ?2, ?3, ?4)",
       {required("project_id", Integer, Ids::Projects), required("name", Text), {"estimated_hours", Number},
        {"hourly_rate", Number}},
       true, kTasks, Ids::Tasks},
      {"time_entries",
       "INSERT INTO time_entries (project_id, task_id, description, start_time, end_time, duration, billable) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
       {required("project_id", Integer, Ids::Projects), ref("task_id", Ids::Tasks), {"description", Text},
        required("start_time", Text), {"end_time", Text}, {"duration", Integer, integer(0)},
        {"billable", Integer, integer(1)}},
       true, kEntries, Ids::Entries},
      {"entry_tags", "INSERT OR IGNORE INTO entry_tags (entry_id, tag_id) VALUES (?1, ?2)",
       {required("entry_id", Integer, Ids::Entries), required("tag_id", Integer, Ids::Tags)}, false, kNotCounted,
       Ids::None},
      {"invoices",
       "INSERT INTO invoices (client_id, invoice_number, date, due_date, subtotal, tax_rate, tax_amount, discount, "
       "total, notes, status, template_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
       {ref("client_id", Ids::Clients, integer(0)), required("invoice_number", Text), {"date", Text, text("")},
        {"due_date", Text}, {"subtotal", Number, number(0)}, {"tax_rate", Number, number(0)},
        {"tax_amount", Number, number(0)}, {"discount", Number, number(0)}, {"total", Number, number(0)},
        {"notes", Text}, {"status", Text, text("draft")}, {"template_id", Text}},
       false, kNotCounted, Ids::Invoices},
      {"invoice_items",
       "INSERT INTO invoice_items (invoice_id, description, quantity, rate, amount, time_entry_id) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
       {ref("invoice_id", Ids::Invoices, integer(0)), {"description", Text, text("")}, {"quantity", Number, number(1)},
        {"rate", Number, number(0)}, {"amount", Number, number(0)}, ref("time_entry_id", Ids::Entries)},
       false, kNotCounted, Ids::None},
      {"tracked_apps",
       "INSERT INTO tracked_apps (project_id, exe_name, exe_path, display_name) VALUES (?1, ?2, ?3, ?4)",
       {ref("project_id", Ids::Projects, integer(0)), required("exe_name", Text), {"exe_path", Text},
        {"display_name", Text}},
       false, kNotCounted, Ids::None},
      {"favorites",
       "INSERT INTO favorites (project_id, task_id, description, sort_order) VALUES (?1, ?2, ?3, ?4)",
       {ref("project_id", Ids::Projects, integer(0)), ref("task_id", Ids::Tasks), {"description", Text},
        {"sort_order", Int32, integer(0)}},
       false, kNotCounted, Ids::None},
      {"recurring_entries",
       "INSERT INTO recurring_entries (project_id, task_id, description, duration, recurrence_rule, time_of_day, "
       "mode, enabled, last_triggered) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
       {ref("project_id", Ids::Projects, integer(0)), ref("task_id", Ids::Tasks), {"description", Text},
        {"duration", Integer, integer(0)}, required("recurrence_rule", Text), {"time_of_day", Text}, {"mode", Text},
        {"enabled", Int32, integer(1)}, {"last_triggered", Text}},
       false, kNotCounted, Ids::None},
      {"expenses",
       "INSERT INTO expenses (project_id, client_id, category, description, amount, date, receipt_path, invoiced) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
       {ref("project_id", Ids::Projects, integer(0)), ref("client_id", Ids::Clients), {"category", Text},
        {"description", Text}, {"amount", Number, number(0)}, required("date", Text), {"receipt_path", Text},
        {"invoiced", Int32, integer(0)}},
       false, kNotCounted, Ids::None},
      {"timeline_events",
       "INSERT INTO timeline_events (project_id, exe_name, exe_path, window_title, started_at, ended_at, duration) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
       {ref("project_id", Ids::Projects, integer(0)), {"exe_name", Text}, {"exe_path", Text}, {"window_title", Text},
        required("started_at", Text), {"ended_at", Text}, {"duration", Integer, integer(0)}},
       false, kNotCounted, Ids::None},
      {"calendar_sources",
       "INSERT INTO calendar_sources (name, type, url, last_synced, sync_interval, enabled) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
       {required("name", Text), {"source_type", Text, text("")}, {"url", Text}, {"last_synced", Text},
        {"sync_interval", Int32, integer(3600)}, {"enabled", Int32, integer(1)}},
       false, kNotCounted, Ids::Sources},
      {"calendar_events",
       "INSERT INTO calendar_events (source_id, uid, summary, start_time, end_time, duration, location) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
       {ref("source_id", Ids::Sources, integer(0)), {"uid", Text}, {"summary", Text}, {"start_time", Text},
        {"end_time", Text}, {"duration", Integer, integer(0)}, {"location", Text}},
       false, kNotCounted, Ids::None},
      {"invoice_payments",
       "INSERT INTO invoice_payments (invoice_id, amount, date, method, notes, created_at) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
       {ref("invoice_id", Ids::Invoices, integer(0)), {"amount", Number, number(0)}, required("date", Text),
        {"method", Text}, {"notes", Text}, {"created_at", Text}},
       false, kNotCounted, Ids::None},
      {"recurring_invoices",
       "INSERT INTO recurring_invoices (client_id, template_id, line_items_json, tax_rate, discount, notes, "
       "recurrence_rule, next_due_date, enabled, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
       {ref("client_id", Ids::Clients, integer(0)), {"template_id", Text}, {"line_items_json", Text, text("[]")},
        {"tax_rate", Number, number(0)}, {"discount", Number, number(0)}, {"notes", Text},
        required("recurrence_rule", Text), required("next_due_date", Text), {"enabled", Int32, integer(1)},
        {"created_at", Text}},
       false, kNotCounted, Ids::None},
      // A settings row without a text value is skipped: the settings hold texts only.
      {"settings", "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)",
       {required("key", Text), {"value", Text}}, false, kNotCounted, Ids::None},
      {"entry_templates",
       "INSERT INTO entry_templates (name, project_id, task_id, description, duration, billable) "
       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
       {required("name", Text), ref("project_id", Ids::Projects, integer(0)), ref("task_id", Ids::Tasks),
        {"description", Text}, {"duration", Integer, integer(0)}, {"billable", Int32, integer(1)}},
       false, kNotCounted, Ids::None},
      {"timesheet_rows",
       "INSERT INTO timesheet_rows (week_start, project_id, task_id, sort_order) VALUES (?1, ?2, ?3, ?4)",
       {required("week_start", Text), ref("project_id", Ids::Projects, integer(0)), ref("task_id", Ids::Tasks),
        {"sort_order", Int32, integer(0)}},
       false, kNotCounted, Ids::None},
      {"timesheet_locks", "INSERT OR IGNORE INTO timesheet_locks (week_start, status, locked_at) VALUES (?1, ?2, ?3)",
       {required("week_start", Text), {"status", Text}, {"locked_at", Text}}, false, kNotCounted, Ids::None},
  };
  return list;
}

using IdMap = std::unordered_map<int64_t, int64_t>;

// Binds one row's values; false when a required value is missing (the row is skipped).
bool bind_row(Statement& stmt, const Rule& rule, const Json& row, const std::array<IdMap, size_t(Ids::Count)>& ids) {
  int index = 0;
  for (const Field& field : rule.fields) {
    ++index;
    const Json* value = find(row, field.key);
    bool present = false;
    switch (field.kind) {
      case Kind::Text:
        if (const std::string* s = as_text(value); s != nullptr && !(field.required && s->empty())) {
          stmt.bind(index, std::string_view(*s));
          present = true;
        }
        break;
      case Kind::Integer:
        if (auto v = as_integer(value)) {
          if (field.ref != Ids::None) {
            const IdMap& map = ids[size_t(field.ref)];
            if (auto it = map.find(*v); it != map.end()) v = it->second;
          }
          stmt.bind(index, *v);
          present = true;
        }
        break;
      case Kind::Number:
        if (auto v = as_number(value)) {
          stmt.bind(index, *v);
          present = true;
        }
        break;
      case Kind::Int32:
        if (auto v = as_integer(value)) {
          stmt.bind(index, static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(*v))));
          present = true;
        }
        break;
      case Kind::Flag: {
        const auto v = as_integer(value);
        const bool on = (value != nullptr && value->is_boolean() && value->get<bool>()) || (v && *v != 0);
        stmt.bind(index, int64_t{on ? 1 : 0});
        present = true;
        break;
      }
    }
    if (present) continue;
    if (field.required) return false;
    switch (field.fallback.kind) {
      case Fallback::Null: stmt.bind_null(index); break;
      case Fallback::Integer: stmt.bind(index, field.fallback.integer); break;
      case Fallback::Number: stmt.bind(index, field.fallback.number); break;
      case Fallback::Text: stmt.bind(index, field.fallback.text); break;
    }
  }
  return true;
}

}  // namespace

// One transaction: a refused row of the first five tables undoes everything
// and answers the database's text; refused rows of the later tables are
// skipped. A row's "id" only tells which new row later references mean.
Answer import_json_data(CommandContext& ctx, const Json& data) {
  Database& db = ctx.db();
  std::array<int64_t, kNotCounted> counts{};
  std::array<IdMap, size_t(Ids::Count)> ids;
  Transaction tx(db);
  for (const Rule& rule : rules()) {
    const Json* rows = find(data, rule.key);
    if (rows == nullptr || !rows->is_array() || rows->empty()) continue;
    Statement stmt = db.prepare(rule.sql);
    std::optional<Statement> tag_by_name;
    if (rule.own != Ids::None) ids[size_t(rule.own)].reserve(rows->size());
    for (const Json& row : *rows) {
      stmt.reset();
      if (!bind_row(stmt, rule, row, ids)) continue;
      if (rule.key == "settings" && as_text(find(row, "value")) == nullptr) continue;
      int64_t changed = 0;
      if (rule.stops) {
        changed = stmt.execute();
      } else {
        try {
          changed = stmt.execute();
        } catch (const DbError&) {
          // A refused row is dropped; a failure that ended the transaction is not.
          if (!db.in_transaction()) throw;
          continue;
        }
      }
      const auto old_id = as_integer(find(row, "id"));
      if (changed > 0) {
        if (rule.counted != kNotCounted) ++counts[rule.counted];
        if (rule.own != Ids::None && old_id) ids[size_t(rule.own)][*old_id] = db.last_insert_rowid();
      } else if (rule.own == Ids::Tags && old_id) {
        // A tag of that name exists already: the document's tag is that one.
        if (!tag_by_name) tag_by_name.emplace(db.prepare("SELECT id FROM tags WHERE name = ?1"));
        tag_by_name->reset();
        tag_by_name->bind_all(*as_text(find(row, "name")));
        if (tag_by_name->step()) ids[size_t(Ids::Tags)][*old_id] = tag_by_name->get_i64(0);
        tag_by_name->reset();
      }
    }
  }
  tx.commit();
  JsonWriter out;
  out.begin_object();
  out.key("clients").integer(counts[kClients]);
  out.key("entries").integer(counts[kEntries]);
  out.key("projects").integer(counts[kProjects]);
  out.key("tags").integer(counts[kTags]);
  out.key("tasks").integer(counts[kTasks]);
  out.end_object();
  return Answer::json(out.take());
}

// Children before the rows they name, so the foreign keys never refuse a step.
// All in one transaction: killed or failing part-way (a full disk), the clear
// leaves every table as it was.
Answer clear_all_data(CommandContext& ctx) {
  static constexpr std::string_view kTables[] = {
      "entry_tags",      "invoice_payments", "invoice_items",  "recurring_invoices", "invoices",
      "favorites",       "recurring_entries", "entry_templates", "timesheet_rows",     "timesheet_locks",
      "timeline_events", "expenses",          "tracked_apps",    "time_entries",       "tasks",
      "projects",        "clients",           "tags",            "calendar_events",    "calendar_sources"};
  Database& db = ctx.db();
  Transaction tx(db);
  for (std::string_view table : kTables) db.exec("DELETE FROM " + std::string(table));
  tx.commit();
  return Answer::null();
}

Answer import_entries(CommandContext& ctx, const std::vector<Json>& entries) {
  Database& db = ctx.db();
  Transaction tx(db);
  Statement find_project = db.prepare("SELECT id FROM projects WHERE name = ?1");
  Statement insert_project =
      db.prepare("INSERT INTO projects (name, hourly_rate, color, archived) VALUES (?1, 0.0, '#F59E0B', 0)");
  Statement insert_entry = db.prepare(
      "INSERT INTO time_entries (project_id, description, start_time, end_time, duration, billable) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  int64_t count = 0;
  for (const Json& row : entries) {
    const std::string* start = as_text(find(row, "start_time"));
    if (start == nullptr || start->empty()) continue;
    const std::string* project_text = as_text(find(row, "project"));
    const std::string_view project = project_text != nullptr ? std::string_view(*project_text) : "Imported";
    const std::string* description = as_text(find(row, "description"));
    const std::string* end = as_text(find(row, "end_time"));

    std::optional<int64_t> project_id;
    find_project.reset();
    find_project.bind_all(project);
    if (find_project.step()) project_id = find_project.get_i64(0);
    find_project.reset();
    if (!project_id) {
      insert_project.execute(project);
      project_id = db.last_insert_rowid();
    }
    insert_entry.execute(*project_id, description != nullptr ? std::string_view(*description) : std::string_view(""),
                         std::string_view(*start),
                         end != nullptr ? std::optional<std::string_view>(*end) : std::nullopt,
                         as_integer(find(row, "duration")).value_or(0),
                         as_integer(find(row, "billable")).value_or(1));
    ++count;
  }
  tx.commit();
  return Answer::integer(count);
}

}  // namespace hw::exchange
