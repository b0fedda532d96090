// The tables' rules of the restore, and the restore of a document's rows by
// them, whichever way the rows are read.
#include "exchange/restore.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "exchange/restore_parts.h"
#include "model/json.h"
#include "model/line_items.h"
#include "model/records.h"
#include "model/stored_table.h"
#include "sqlite/database.h"
#include "sqlite/stored_time.h"

namespace hw::exchange {
namespace {

// The value kinds of a document's cells; any other kind (null included) counts
// as absent.
enum class Kind {
  Text,     // a string
  Integer,  // a number without fraction or exponent that fits 64 bits
  Number,   // any number, as a 64-bit float
  Int32,    // an integer of a 32-bit column
  Flag,     // true, or an integer other than 0
};

// ---- The tables' rules ----

// The columns, their kinds and their references come from the stored tables'
// descriptions (model/), and so do the values an absent optional integer is
// stored as (.absent_as); what the restore adds of its own is the order of the
// tables, each statement's conflict clause, which values a row needs and the
// defaults of the other absent ones. A text the lists read as a value (an
// expense's category, a recurring entry's time and mode) takes the schema's
// default when absent, never NULL; a reference the record requires is needed.

struct Fallback {
  // Moment: the moment of the restore, as the schema stamps a new row.
  enum { Null, Integer, Number, Text, Moment } kind = Null;
  int64_t integer = 0;
  double number = 0;
  std::string_view text;
};
constexpr Fallback kNull{};
constexpr Fallback integer(int64_t value) { return {Fallback::Integer, value, 0, {}}; }
constexpr Fallback number(double value) { return {Fallback::Number, 0, value, {}}; }
constexpr Fallback text(std::string_view value) { return {Fallback::Text, 0, 0, value}; }
constexpr Fallback kMoment{Fallback::Moment, 0, 0, {}};

enum class Need {
  None,
  Value,     // absent or of another kind: the row is left out
  NonEmpty,  // as Value, and an empty text too
};

struct Field {
  std::string_view key;
  Kind kind;
  Fallback fallback = kNull;
  Need need = Need::None;
  int ref = -1;                 // the id map of the table it names
  std::string_view ref_label;   // that table's row, as a refusal names it ("Project")
  bool ref_required = false;    // the row cannot be stored without the row it names
  int64_t lowest = std::numeric_limits<int64_t>::min();  // the bounds of an integer it stores
  int64_t highest = std::numeric_limits<int64_t>::max();
};

enum Counted { kClients, kEntries, kProjects, kTags, kTasks, kNotCounted };

// What is the restore's own about one table.
struct Own {
  std::string_view table;
  std::string_view label;  // one of its rows, as a refusal names it ("Time entry")
  std::string_view verb;  // "INSERT", "INSERT OR IGNORE" or "INSERT OR REPLACE"
  bool stops;             // a refused row ends the restore (else it is left out)
  Counted counted;
  std::vector<std::pair<std::string_view, Need>> needs;
  std::vector<std::pair<std::string_view, Fallback>> defaults;
  std::string_view same_by = {};  // an ignored row is the stored one with this key's value
};

}  // namespace

struct Rule {
  std::string_view key;
  std::string_view label;
  std::string sql;
  std::vector<Field> fields;  // in the order of the statement's parameters
  bool stops;
  Counted counted;
  int own = -1;               // the id map its rows fill, for later references
  std::string_view id_key;    // the row's own id in the document
  std::string same_sql;       // finds the stored row an ignored one stands for
  std::string_view same_key;
};

namespace {

template <typename R>
constexpr std::string_view table_of() {
  return RecordInfo<R>::table;
}

const std::vector<Own>& own_rules() {
  const auto req = [](auto member) { return std::pair{key_of(member), Need::NonEmpty}; };
  const auto def = [](auto member, Fallback fallback) { return std::pair{key_of(member), fallback}; };
  static const std::vector<Own> list = {
      {table_of<Client>(), "Client", "INSERT OR IGNORE", true, kClients, {req(&Client::name)}, {}},
      {table_of<Project>(), "Project", "INSERT OR IGNORE", true, kProjects, {req(&Project::name)},
       {def(&Project::hourly_rate, number(0)), def(&Project::color, text("#F59E0B"))}},
      {table_of<Tag>(), "Tag", "INSERT OR IGNORE", true, kTags, {req(&Tag::name)}, {def(&Tag::color, text("#6B7280"))},
       key_of(&Tag::name)},
      {table_of<Task>(), "Task", "INSERT OR IGNORE", true, kTasks, {req(&Task::project_id), req(&Task::name)}, {}},
      {table_of<TimeEntry>(), "Time entry", "INSERT", true, kEntries, {req(&TimeEntry::project_id), req(&TimeEntry::start_time)},
       {def(&TimeEntry::duration, integer(0))}},
      {table_of<EntryTag>(), "Entry tag", "INSERT OR IGNORE", false, kNotCounted, {req(&EntryTag::entry_id), req(&EntryTag::tag_id)},
       {}},
      {table_of<Invoice>(), "Invoice", "INSERT", false, kNotCounted, {{key_of(&Invoice::invoice_number), Need::Value}},
       {def(&Invoice::client_id, integer(0)), def(&Invoice::date, text("")), def(&Invoice::subtotal, number(0)),
        def(&Invoice::tax_rate, number(0)), def(&Invoice::tax_amount, number(0)), def(&Invoice::discount, number(0)),
        def(&Invoice::total, number(0)), def(&Invoice::status, text("draft"))}},
      {table_of<InvoiceItem>(), "Invoice item", "INSERT", false, kNotCounted, {},
       {def(&InvoiceItem::invoice_id, integer(0)), def(&InvoiceItem::description, text("")),
        def(&InvoiceItem::quantity, number(1)), def(&InvoiceItem::rate, number(0)),
        def(&InvoiceItem::amount, number(0))}},
      {table_of<TrackedApp>(), "Tracked app", "INSERT", false, kNotCounted, {req(&TrackedApp::exe_name)},
       {def(&TrackedApp::project_id, integer(0))}},
      {table_of<Favorite>(), "Favorite", "INSERT", false, kNotCounted, {},
       {def(&Favorite::project_id, integer(0)), def(&Favorite::sort_order, integer(0))}},
      {table_of<RecurringEntry>(), "Recurring entry", "INSERT", false, kNotCounted, {req(&RecurringEntry::recurrence_rule)},
       {def(&RecurringEntry::project_id, integer(0)), def(&RecurringEntry::duration, integer(0)),
        def(&RecurringEntry::time_of_day, text("09:00")), def(&RecurringEntry::mode, text("prompt")),
        {"created_at", kMoment}}},
      {table_of<Expense>(), "Expense", "INSERT", false, kNotCounted, {req(&Expense::date)},
       {def(&Expense::project_id, integer(0)), def(&Expense::category, text("other")), def(&Expense::amount, number(0))}},
      {table_of<TimelineEvent>(), "Timeline event", "INSERT", false, kNotCounted, {req(&TimelineEvent::started_at)},
       {def(&TimelineEvent::project_id, integer(0))}},
      {table_of<CalendarSource>(), "Calendar source", "INSERT", false, kNotCounted, {req(&CalendarSource::name)},
       {def(&CalendarSource::source_type, text(""))}},
      {table_of<CalendarEvent>(), "Calendar event", "INSERT", false, kNotCounted, {},
       {def(&CalendarEvent::source_id, integer(0)), def(&CalendarEvent::duration, integer(0))}},
      {table_of<InvoicePayment>(), "Invoice payment", "INSERT", false, kNotCounted, {req(&InvoicePayment::date)},
       {def(&InvoicePayment::invoice_id, integer(0)), def(&InvoicePayment::amount, number(0))}},
      {table_of<RecurringInvoice>(), "Recurring invoice", "INSERT", false, kNotCounted,
       {req(&RecurringInvoice::recurrence_rule), req(&RecurringInvoice::next_due_date)},
       {def(&RecurringInvoice::client_id, integer(0)), def(&RecurringInvoice::line_items_json, text("[]")),
        def(&RecurringInvoice::tax_rate, number(0)), def(&RecurringInvoice::discount, number(0))}},
      // A settings row without a text value is left out: the settings hold texts only.
      {table_of<Setting>(), "Setting", "INSERT OR REPLACE", false, kNotCounted,
       {req(&Setting::key), {key_of(&Setting::value), Need::Value}}, {}},
      {table_of<EntryTemplate>(), "Entry template", "INSERT", false, kNotCounted, {{key_of(&EntryTemplate::name), Need::Value}},
       {def(&EntryTemplate::project_id, integer(0)), def(&EntryTemplate::duration, integer(0)),
        def(&EntryTemplate::billable, integer(1)), def(&EntryTemplate::created_at, kMoment)}},
      {table_of<TimesheetRow>(), "Timesheet row", "INSERT", false, kNotCounted, {req(&TimesheetRow::week_start)},
       {def(&TimesheetRow::project_id, integer(0)), def(&TimesheetRow::sort_order, integer(0))}},
      {table_of<TimesheetLock>(), "Timesheet lock", "INSERT OR IGNORE", false, kNotCounted, {req(&TimesheetLock::week_start)}, {}},
  };
  return list;
}

Kind kind_of(ColumnType type) {
  switch (type) {
    case ColumnType::Integer: return Kind::Integer;
    case ColumnType::Int32: return Kind::Int32;
    case ColumnType::Flag: return Kind::Flag;
    case ColumnType::Real: return Kind::Number;
    case ColumnType::Text: return Kind::Text;
  }
  return Kind::Text;
}

const TableInfo& stored_table(const std::vector<TableInfo>& stored, std::string_view name) {
  for (const TableInfo& table : stored) {
    if (table.name == name) return table;
  }
  throw std::logic_error("no stored table " + std::string(name));
}

// How a refusal names a row of `table`.
std::string_view label_of(std::string_view table) {
  for (const Own& own : own_rules()) {
    if (own.table == table) return own.label;
  }
  throw std::logic_error("no restore rule for " + std::string(table));
}

// The rules of the restore: each table's columns that the backups carry but
// its row id, bound in the description's order, with the restore's own needs
// and defaults; a table that another one's column names keeps an id map.
std::vector<Rule> make_rules(const std::vector<TableInfo>& stored) {
  std::vector<std::string_view> named;  // the tables whose ids references name, in order of first use
  auto map_of = [&](std::string_view table) {
    for (size_t i = 0; i < named.size(); ++i) {
      if (named[i] == table) return static_cast<int>(i);
    }
    named.push_back(table);
    return static_cast<int>(named.size() - 1);
  };
  std::vector<Rule> rules;
  for (const Own& own : own_rules()) {
    const TableInfo& table = stored_table(stored, own.table);
    Rule rule{table.name, own.label, {}, {}, own.stops, own.counted, -1, {}, {}, {}};
    std::string columns, values;
    std::string_view id_column, same_column;
    for (const ColumnInfo& column : table.columns) {
      if (column.row_id) {
        rule.id_key = column.key;
        id_column = column.name;
      }
      if (column.key == own.same_by) same_column = column.name;
      if (column.row_id || !column.in_backups) continue;
      Field field{};
      field.key = column.key;
      field.kind = kind_of(column.type);
      field.lowest = column.lowest;
      field.highest = column.highest;
      for (const auto& [key, need] : own.needs) {
        if (key == column.key) field.need = need;
      }
      // What a record leaves out is stored as its field table says (.absent_as),
      // so a row restored without the value is the row the command stores.
      if (column.absent) field.fallback = integer(*column.absent);
      for (const auto& [key, fallback] : own.defaults) {
        if (key != column.key) continue;
        if (column.absent) throw std::logic_error("the field table gives " + std::string(key) + " its absent value");
        field.fallback = fallback;
      }
      if (!column.references.empty()) {
        field.ref = map_of(column.references);
        field.ref_label = label_of(column.references);
        field.ref_required = !column.optional;
        // A row cannot be stored without the row it needs: without the reference it is left out.
        if (field.ref_required && field.need == Need::None) field.need = Need::Value;
      }
      rule.fields.push_back(field);
      columns.append(columns.empty() ? "" : ", ").append(column.name);
      const std::string parameter = "?" + std::to_string(rule.fields.size());
      values.append(values.empty() ? "" : ", ");
      // A document without the stamp (an older backup) gets the restore's moment.
      values.append(field.fallback.kind == Fallback::Moment ? "COALESCE(" + parameter + ", CURRENT_TIMESTAMP)" : parameter);
    }
    rule.sql.append(own.verb).append(" INTO ").append(table.name).append(" (").append(columns);
    rule.sql.append(") VALUES (").append(values).append(")");
    if (!own.same_by.empty()) {
      rule.same_sql.append("SELECT ").append(id_column).append(" FROM ").append(table.name);
      rule.same_sql.append(" WHERE ").append(same_column).append(" = ?1");
      rule.same_key = own.same_by;
    }
    rules.push_back(std::move(rule));
  }
  for (Rule& rule : rules) {
    for (size_t i = 0; i < named.size(); ++i) {
      if (named[i] == rule.key) rule.own = static_cast<int>(i);
    }
  }
  return rules;
}

// A document's id -> the id its row received, or kLeftOut for a row the
// restore left out: the rows that need it are left out with it.
using IdMap = std::unordered_map<int64_t, int64_t>;
constexpr int64_t kLeftOut = 0;

// A row as a refusal names it: "Time entry 12", or by its place in its table's
// array when it carries no id ("Entry tag (row 3)").
std::string row_name(const Rule& rule, const Row& row, size_t position) {
  std::string name(rule.label);
  const auto id = rule.id_key.empty() ? std::nullopt : as_integer(find(row, rule.id_key));
  if (id) return name.append(" ").append(std::to_string(*id));
  return name.append(" (row ").append(std::to_string(position)).append(")");
}

// "Project" -> "project", inside a sentence.
std::string in_sentence(std::string_view label) {
  std::string text(label);
  if (!text.empty()) text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

enum class Bound { Row, LeftOut };

// An integer outside its column's bounds refuses the whole restore, as the
// commands refuse to store it.
void check_range(const Field& field, int64_t value, const Rule& rule, const Row& row, size_t position) {
  if (value >= field.lowest && value <= field.highest) return;
  throw Refusal(stored_range_text(std::string(field.key) + " of " + in_sentence(row_name(rule, row, position)), value,
                                  field.lowest, field.highest));
}

// An integer beyond 64 bits is outside every column's range alike, a
// reference's and a flag's too.
void check_beyond_64_bits(const Field& field, const Cell* value, const Rule& rule, const Row& row, size_t position) {
  if (value == nullptr || (value->kind != Cell::Unsigned && value->kind != Cell::BigInteger)) return;
  const std::string digits =
      value->kind == Cell::Unsigned ? std::to_string(value->unsigned_integer) : std::string(value->text);
  throw Refusal(stored_range_text(std::string(field.key) + " of " + in_sentence(row_name(rule, row, position)), digits,
                                  field.lowest, field.highest));
}

// A value of the row as the restore stores it: the document's, or the field's default.
const Field& field_of(const Rule& rule, std::string_view key) {
  for (const Field& field : rule.fields) {
    if (field.key == key) return field;
  }
  throw std::logic_error("no restored field " + std::string(key));
}
std::string_view stored_text(const Rule& rule, const Row& row, std::string_view key) {
  const std::string_view* text = as_text(find(row, key));
  return text != nullptr ? *text : field_of(rule, key).fallback.text;
}
double stored_number(const Rule& rule, const Row& row, std::string_view key) {
  return as_number(find(row, key)).value_or(field_of(rule, key).fallback.number);
}

// A recurring invoice is restored only when it can make an invoice, as its
// commands store it.
void check_schedule(const Rule& rule, const Row& row, size_t position) {
  const auto made = scheduled_invoice(stored_text(rule, row, key_of(&RecurringInvoice::line_items_json)),
                                      stored_number(rule, row, key_of(&RecurringInvoice::tax_rate)),
                                      stored_number(rule, row, key_of(&RecurringInvoice::discount)));
  if (const auto* fault = std::get_if<UnusableSchedule>(&made)) {
    throw Refusal(unusable_schedule_text(*fault, " of " + in_sentence(row_name(rule, row, position))));
  }
}

// A time entry is restored only with a start the entry commands store: a
// date and time on a day that exists (not "now", a number or a time alone).
void check_start(const Rule& rule, const Row& row, size_t position) {
  const std::string_view start = stored_text(rule, row, key_of(&TimeEntry::start_time));
  if (!start_instant_ms(start)) {
    throw Refusal(unreadable_time_text("start time", start, " of " + in_sentence(row_name(rule, row, position))));
  }
}

// The checks of a whole row that the commands make beyond each value's range.
using RowCheck = void (*)(const Rule& rule, const Row& row, size_t position);
RowCheck row_check(std::string_view table) {
  if (table == table_of<RecurringInvoice>()) return check_schedule;
  if (table == table_of<TimeEntry>()) return check_start;
  return nullptr;
}

// Binds one row's values. A row that lacks a value it needs, or whose required
// reference names a row left out, is left out; a required reference to an id
// the document does not hold refuses the whole restore (whatever else the row
// lacks), and an optional one names nothing.
Bound bind_row(Statement& stmt, const Rule& rule, const Row& row, size_t position, const std::vector<IdMap>& ids) {
  bool left_out = false;
  int index = 0;
  for (const Field& field : rule.fields) {
    ++index;
    const Cell* value = find(row, field.key);
    bool present = false;
    switch (field.kind) {
      case Kind::Text:
        if (const std::string_view* s = as_text(value); s != nullptr && !(field.need == Need::NonEmpty && s->empty())) {
          stmt.bind(index, std::string_view(*s));
          present = true;
        }
        break;
      case Kind::Integer:
        if (auto v = as_integer(value)) {
          if (field.ref >= 0) {
            const IdMap& map = ids[size_t(field.ref)];
            const auto it = map.find(*v);
            if (it == map.end() && field.ref_required) {
              throw Refusal(row_name(rule, row, position) + " names " + in_sentence(field.ref_label) + " " +
                            std::to_string(*v) + ", which this backup does not hold");
            }
            if (it == map.end() || it->second == kLeftOut) break;
            v = it->second;
          } else {
            check_range(field, *v, rule, row, position);
          }
          stmt.bind(index, *v);
          present = true;
        } else {
          check_beyond_64_bits(field, value, rule, row, position);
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
          check_range(field, *v, rule, row, position);
          stmt.bind(index, *v);
          present = true;
        } else {
          check_beyond_64_bits(field, value, rule, row, position);
        }
        break;
      case Kind::Flag: {
        const auto v = as_integer(value);
        if (!v) check_beyond_64_bits(field, value, rule, row, position);
        const bool on = (value != nullptr && value->is_boolean() && value->get<bool>()) || (v && *v != 0);
        stmt.bind(index, int64_t{on ? 1 : 0});
        present = true;
        break;
      }
    }
    if (present) continue;
    if (field.need != Need::None) {
      left_out = true;
      continue;
    }
    switch (field.fallback.kind) {
      case Fallback::Null:
      case Fallback::Moment: stmt.bind_null(index); break;
      case Fallback::Integer: stmt.bind(index, field.fallback.integer); break;
      case Fallback::Number: stmt.bind(index, field.fallback.number); break;
      case Fallback::Text: stmt.bind(index, field.fallback.text); break;
    }
  }
  return left_out ? Bound::LeftOut : Bound::Row;
}

}  // namespace

bool restored_table(std::string_view key) {
  return std::any_of(own_rules().begin(), own_rules().end(), [&](const Own& own) { return own.table == key; });
}

const std::vector<Rule>& stored_rules() {
  static const std::vector<Rule> rules = make_rules(stored_tables());
  return rules;
}

std::string restore(Database& db, const RowsOf& rows_of, const std::vector<Rule>& rules) {
  std::array<int64_t, kNotCounted> counts{};
  int64_t stored = 0, left_out = 0;
  size_t maps = 0;
  for (const Rule& rule : rules) {
    maps = std::max(maps, size_t(rule.own + 1));
    for (const Field& field : rule.fields) maps = std::max(maps, size_t(field.ref + 1));
  }
  std::vector<IdMap> ids(maps);
  Transaction tx(db);
  for (const Rule& rule : rules) {
    const std::optional<TableRows> rows = rows_of(rule.key);
    if (!rows) continue;
    Statement stmt = db.prepare(rule.sql);
    std::optional<Statement> same;
    IdMap unnamed;  // the ids of a table that no reference names, to find one carried twice
    IdMap& seen = rule.own >= 0 ? ids[size_t(rule.own)] : unnamed;
    const RowCheck check = row_check(rule.key);
    if (!rule.id_key.empty()) seen.reserve(rows->count);
    size_t position = 0;
    rows->for_each([&](const Row& row) {
      ++position;
      const auto old_id = rule.id_key.empty() ? std::nullopt : as_integer(find(row, rule.id_key));
      if (old_id && seen.count(*old_id) != 0) {
        throw Refusal(std::string(rule.label) + " " + std::to_string(*old_id) + " appears twice in this backup");
      }
      int64_t new_id = kLeftOut;
      stmt.reset();
      if (bind_row(stmt, rule, row, position, ids) == Bound::LeftOut) {
        ++left_out;
      } else {
        if (check != nullptr) check(rule, row, position);
        int64_t changed = 0;
        bool refused = false;
        if (rule.stops) {
          changed = stmt.execute();
        } else {
          try {
            changed = stmt.execute();
          } catch (const DbError&) {
            // A refused row is left out; a failure that ended the transaction is not.
            if (!db.in_transaction()) throw;
            refused = true;
          }
        }
        if (refused) {
          ++left_out;
        } else if (changed > 0) {
          ++stored;
          if (rule.counted != kNotCounted) ++counts[rule.counted];
          new_id = db.last_insert_rowid();
        } else if (!rule.same_sql.empty() && old_id) {
          // A row that stands for it is stored already (a tag of that name): the document's row is that one.
          if (!same) same.emplace(db.prepare(rule.same_sql));
          same->reset();
          same->bind_all(*as_text(find(row, rule.same_key)));
          if (same->step()) new_id = same->get_i64(0);
          same->reset();
        }
      }
      if (old_id) seen.emplace(*old_id, new_id);
    });
  }
  tx.commit();
  JsonWriter out;
  out.begin_object();
  out.key("clients").integer(counts[kClients]);
  out.key("entries").integer(counts[kEntries]);
  out.key("left_out").integer(left_out);
  out.key("projects").integer(counts[kProjects]);
  out.key("stored").integer(stored);
  out.key("tags").integer(counts[kTags]);
  out.key("tasks").integer(counts[kTasks]);
  out.end_object();
  return out.take();
}

std::string restore_document(Database& db, const Json& data, const std::vector<TableInfo>& stored) {
  return restore(db, rows_of_value(data), make_rules(stored));
}

}  // namespace hw::exchange
