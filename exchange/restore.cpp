#include "exchange/restore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "model/json.h"
#include "model/json_text.h"
#include "model/page_json.h"
#include "model/records.h"
#include "sqlite/database.h"
#include "text/read_file.h"
#include "text/utf8.h"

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

const std::string* as_text(const Json* value) {
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// ---- A document's row, as the restore reads it ----

// One value of a row object: its kind as the reader reads it, and the value.
struct Cell {
  enum { Null, Boolean, Integer, Unsigned, Float, BigInteger, Text, Other } kind = Other;
  bool flag = false;
  int64_t integer = 0;
  uint64_t unsigned_integer = 0;
  double number = 0;
  std::string_view text;  // a text's value, or a big integer's digits

  bool is_boolean() const { return kind == Boolean; }
  template <typename T>
  T get() const {
    static_assert(std::is_same_v<T, bool>);
    return flag;
  }
};

// A row object's members in order, viewing the text or the value they were read
// from; none for a row that is no object.
using Row = std::vector<std::pair<std::string_view, Cell>>;

// A key given twice counts with its last value, as the reader reads it.
const Cell* find(const Row& row, std::string_view key) {
  for (const auto& [name, cell] : std::ranges::reverse_view(row)) {
    if (name == key) return &cell;
  }
  return nullptr;
}

std::optional<int64_t> as_integer(const Cell* value) {
  if (value == nullptr) return std::nullopt;
  if (value->kind == Cell::Integer) return value->integer;
  if (value->kind == Cell::Unsigned &&
      value->unsigned_integer <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return static_cast<int64_t>(value->unsigned_integer);
  }
  return std::nullopt;
}

std::optional<double> as_number(const Cell* value) {
  if (value == nullptr) return std::nullopt;
  switch (value->kind) {
    case Cell::Integer: return static_cast<double>(value->integer);
    case Cell::Unsigned: return static_cast<double>(value->unsigned_integer);
    case Cell::Float: return value->number;
    case Cell::BigInteger: return std::strtod(std::string(value->text).c_str(), nullptr);
    default: return std::nullopt;
  }
}

const std::string_view* as_text(const Cell* value) {
  return value != nullptr && value->kind == Cell::Text ? &value->text : nullptr;
}

// A value of a document built as a whole.
Cell cell_of(const Json& value) {
  Cell cell;
  switch (value.type()) {
    case Json::value_t::null: cell.kind = Cell::Null; break;
    case Json::value_t::boolean:
      cell.kind = Cell::Boolean;
      cell.flag = value.get<bool>();
      break;
    case Json::value_t::number_integer:
      cell.kind = Cell::Integer;
      cell.integer = value.get<int64_t>();
      break;
    case Json::value_t::number_unsigned:
      cell.kind = Cell::Unsigned;
      cell.unsigned_integer = value.get<uint64_t>();
      break;
    case Json::value_t::number_float:
      cell.kind = Cell::Float;
      cell.number = value.get<double>();
      break;
    case Json::value_t::string:
      cell.kind = Cell::Text;
      cell.text = value.get_ref<const std::string&>();
      break;
    case Json::value_t::binary:
      if (big_integer_digits(value)) {
        const Json::binary_t& digits = value.get_binary();
        cell.kind = Cell::BigInteger;
        cell.text = std::string_view(reinterpret_cast<const char*>(digits.data()), digits.size());
      }
      break;
    default: break;
  }
  return cell;
}

Row row_of(const Json& value) {
  Row row;
  if (!value.is_object()) return row;
  for (const auto& [key, member] : value.items()) row.emplace_back(key, cell_of(member));
  return row;
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A string without escapes at `i` (its quotes), as the reader would read it;
// nullopt for anything else.
std::optional<std::string_view> quick_string(std::string_view t, size_t& i) {
  if (i >= t.size() || t[i] != '"') return std::nullopt;
  const size_t end = t.find('"', i + 1);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view text = t.substr(i + 1, end - i - 1);
  bool ascii = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\' || byte < 0x20) return std::nullopt;
    ascii = ascii && byte < 0x80;
  }
  if (!ascii && utf8_error(text)) return std::nullopt;
  i = end + 1;
  return text;
}

// A number, true, false, null or a string at `i`; nullopt for anything the
// quick reading leaves to the reader (an array, an object, an escape, a number
// beyond a double's range, a wrong text). With `as_page`, a number is read as
// it stands once the page has written it (append_as_page_writes), `as_page`
// holding that text; nullopt when it is then an integer past 64 bits (its
// digits would view that scratch text).
std::optional<Cell> quick_value(std::string_view t, size_t& i, std::string* as_page = nullptr) {
  Cell cell;
  if (i >= t.size()) return std::nullopt;
  const char c = t[i];
  if (c == '"') {
    const auto text = quick_string(t, i);
    if (!text) return std::nullopt;
    cell.kind = Cell::Text;
    cell.text = *text;
    return cell;
  }
  for (const auto& [word, kind, flag] : {std::tuple{std::string_view("true"), Cell::Boolean, true},
                                          std::tuple{std::string_view("false"), Cell::Boolean, false},
                                          std::tuple{std::string_view("null"), Cell::Null, false}}) {
    if (t.substr(i, word.size()) == word) {
      i += word.size();
      cell.kind = kind;
      cell.flag = flag;
      return cell;
    }
  }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  const size_t start = i;
  size_t at = i;
  const auto digits = [&] {
    const size_t from = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    return at > from;
  };
  if (at < t.size() && t[at] == '-') ++at;
  if (at < t.size() && t[at] == '0') {
    ++at;
  } else if (!digits()) {
    return std::nullopt;
  }
  bool whole = true;
  if (at < t.size() && t[at] == '.') {
    ++at;
    if (!digits()) return std::nullopt;
    whole = false;
  }
  if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
    ++at;
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) ++at;
    if (!digits()) return std::nullopt;
    whole = false;
  }
  const std::string_view number = t.substr(start, at - start);
  // Up to 15 digits the page writes a whole number as it stands.
  if (as_page != nullptr && !(whole && at - start - (t[start] == '-' ? 1 : 0) <= 15)) {
    as_page->clear();
    append_as_page_writes(*as_page, number);
    size_t k = 0;
    const auto cell = quick_value(*as_page, k);
    if (!cell || k != as_page->size() || cell->kind == Cell::BigInteger) return std::nullopt;
    i = at;
    return cell;
  }
  const char* first = number.data();
  const char* last = first + number.size();
  if (whole) {
    if (auto [end, ec] = std::from_chars(first, last, cell.integer); ec == std::errc() && end == last) {
      cell.kind = Cell::Integer;
    } else if (number[0] != '-' && std::from_chars(first, last, cell.unsigned_integer).ec == std::errc()) {
      cell.kind = Cell::Unsigned;
    } else {
      cell.kind = Cell::BigInteger;  // the reader keeps an integer past 64 bits as its digits
      cell.text = number;
    }
  } else {
    auto [end, ec] = std::from_chars(first, last, cell.number);
    if (ec != std::errc() || end != last) return std::nullopt;
    cell.kind = Cell::Float;
  }
  i = at;
  return cell;
}

// Reads the row object at `i` into `row` where it holds only what backups hold
// (keys and texts without escapes, numbers, true, false, null); `i` ends past
// its closing brace. False for anything else, which the reader then reads.
// With `as_page`, its numbers as the page writes them (see quick_value).
bool quick_object(std::string_view t, size_t& i, Row& row, std::string* as_page = nullptr) {
  row.clear();
  const auto space = [&] {
    while (i < t.size() && is_json_space(t[i])) ++i;
  };
  if (i >= t.size() || t[i] != '{') return false;
  ++i;
  space();
  if (i < t.size() && t[i] == '}') {
    ++i;
    return true;
  }
  for (;;) {
    const auto key = quick_string(t, i);
    if (!key) return false;
    space();
    if (i >= t.size() || t[i] != ':') return false;
    ++i;
    space();
    auto value = quick_value(t, i, as_page);
    if (!value) return false;
    row.emplace_back(*key, *value);
    space();
    if (i < t.size() && t[i] == ',') {
      ++i;
      space();
      continue;
    }
    if (i < t.size() && t[i] == '}') {
      ++i;
      return true;
    }
    return false;
  }
}

// A row object's text read by quick_object, white space around it aside.
std::optional<Row> quick_row(std::string_view t) {
  Row row;
  size_t i = 0;
  while (i < t.size() && is_json_space(t[i])) ++i;
  if (!quick_object(t, i, row)) return std::nullopt;
  while (i < t.size() && is_json_space(t[i])) ++i;
  if (i != t.size()) return std::nullopt;
  return row;
}

// ---- The tables' rules ----

// The columns, their kinds and their references come from the stored tables'
// descriptions (model/); what the restore adds of its own is the order of the
// tables, each statement's conflict clause, which values a row needs and the
// defaults of absent ones. A text the lists read as a value (an expense's
// category, a recurring entry's time and mode) takes the schema's default when
// absent, never NULL; a reference the record requires is needed.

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
       {def(&TimeEntry::duration, integer(0)), def(&TimeEntry::billable, integer(1))}},
      {table_of<EntryTag>(), "Entry tag", "INSERT OR IGNORE", false, kNotCounted, {req(&EntryTag::entry_id), req(&EntryTag::tag_id)},
       {}},
      {table_of<Invoice>(), "Invoice", "INSERT", false, kNotCounted, {req(&Invoice::invoice_number)},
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
        def(&RecurringEntry::enabled, integer(1))}},
      {table_of<Expense>(), "Expense", "INSERT", false, kNotCounted, {req(&Expense::date)},
       {def(&Expense::project_id, integer(0)), def(&Expense::category, text("other")), def(&Expense::amount, number(0)),
        def(&Expense::invoiced, integer(0))}},
      {table_of<TimelineEvent>(), "Timeline event", "INSERT", false, kNotCounted, {req(&TimelineEvent::started_at)},
       {def(&TimelineEvent::project_id, integer(0)), def(&TimelineEvent::duration, integer(0))}},
      {table_of<CalendarSource>(), "Calendar source", "INSERT", false, kNotCounted, {req(&CalendarSource::name)},
       {def(&CalendarSource::source_type, text("")), def(&CalendarSource::sync_interval, integer(3600)),
        def(&CalendarSource::enabled, integer(1))}},
      {table_of<CalendarEvent>(), "Calendar event", "INSERT", false, kNotCounted, {},
       {def(&CalendarEvent::source_id, integer(0)), def(&CalendarEvent::duration, integer(0))}},
      {table_of<InvoicePayment>(), "Invoice payment", "INSERT", false, kNotCounted, {req(&InvoicePayment::date)},
       {def(&InvoicePayment::invoice_id, integer(0)), def(&InvoicePayment::amount, number(0))}},
      {table_of<RecurringInvoice>(), "Recurring invoice", "INSERT", false, kNotCounted,
       {req(&RecurringInvoice::recurrence_rule), req(&RecurringInvoice::next_due_date)},
       {def(&RecurringInvoice::client_id, integer(0)), def(&RecurringInvoice::line_items_json, text("[]")),
        def(&RecurringInvoice::tax_rate, number(0)), def(&RecurringInvoice::discount, number(0)),
        def(&RecurringInvoice::enabled, integer(1))}},
      // A settings row without a text value is left out: the settings hold texts only.
      {table_of<Setting>(), "Setting", "INSERT OR REPLACE", false, kNotCounted,
       {req(&Setting::key), {key_of(&Setting::value), Need::Value}}, {}},
      {table_of<EntryTemplate>(), "Entry template", "INSERT", false, kNotCounted, {req(&EntryTemplate::name)},
       {def(&EntryTemplate::project_id, integer(0)), def(&EntryTemplate::duration, integer(0)),
        def(&EntryTemplate::billable, integer(1))}},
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
      Field field{column.key, kind_of(column.type)};
      field.lowest = column.lowest;
      field.highest = column.highest;
      for (const auto& [key, need] : own.needs) {
        if (key == column.key) field.need = need;
      }
      for (const auto& [key, fallback] : own.defaults) {
        if (key == column.key) field.fallback = fallback;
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
      values.append(values.empty() ? "?" : ", ?").append(std::to_string(rule.fields.size()));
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

// Whether the restore reads the rows of a document's member `key`.
bool restored_table(std::string_view key) {
  return std::any_of(own_rules().begin(), own_rules().end(), [&](const Own& own) { return own.table == key; });
}

// The rules of the stored tables, as the commands restore them.
const std::vector<Rule>& stored_rules() {
  static const std::vector<Rule> rules = make_rules(stored_tables());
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
          } else if (*v < field.lowest || *v > field.highest) {
            // Refused as the record's statements refuse it: the whole restore
            // for a row of the first tables, else the row is left out.
            if (rule.stops) {
              throw Refusal(stored_range_text(std::string(field.key) + " of " + in_sentence(row_name(rule, row, position)),
                                              *v, field.lowest, field.highest));
            }
            left_out = true;
            continue;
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
    if (field.need != Need::None) {
      left_out = true;
      continue;
    }
    switch (field.fallback.kind) {
      case Fallback::Null: stmt.bind_null(index); break;
      case Fallback::Integer: stmt.bind(index, field.fallback.integer); break;
      case Fallback::Number: stmt.bind(index, field.fallback.number); break;
      case Fallback::Text: stmt.bind(index, field.fallback.text); break;
    }
  }
  return left_out ? Bound::LeftOut : Bound::Row;
}

// The rows of one table of a document, handed out one after the other: a
// document is read a row at a time, never held whole beside its rows.
struct TableRows {
  size_t count = 0;
  std::function<void(const std::function<void(const Row&)>&)> for_each;
};
// The rows of the document's table under `key`; none when it holds no array
// there, or an empty one.
using RowsOf = std::function<std::optional<TableRows>(std::string_view key)>;

// One transaction: a refused row of the first five tables, a required
// reference to a row the document does not hold, or two rows of one table with
// the same id undo everything and throw; rows left out (a required value
// missing, or a row of the later tables that the database refuses) are counted.
// A row's id only tells which new row later references mean.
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

// The rows of a document built as a whole.
RowsOf rows_of_value(const Json& data) {
  return [&data](std::string_view key) -> std::optional<TableRows> {
    const Json* rows = find(data, key);
    if (rows == nullptr || !rows->is_array() || rows->empty()) return std::nullopt;
    return TableRows{rows->size(), [rows](const std::function<void(const Row&)>& each) {
                       for (const Json& row : *rows) each(row_of(row));
                     }};
  };
}

// Where the document stands in the arguments: the arguments' object holds it,
// and it holds the tables' arrays, which hold the rows.
constexpr int kDocumentDepth = 2;
constexpr int kTableDepth = 3;

// One row of a document's text, as the reader reads it.
void read_row(std::string_view text, const std::function<void(const Row&)>& each) {
  if (const auto row = quick_row(text)) return each(*row);
  Json value;
  try {
    value = parse_json(text);
  } catch (const JsonSyntaxError&) {
    throw MalformedJsonText();
  }
  each(row_of(value));
}

// A document read from its text, a table and a row at a time. Every part of
// the text is read once: the members that are no table to restore are checked
// at once, each table's rows as the restore comes to them.
class DocumentText {
 public:
  explicit DocumentText(std::string_view document) {
    auto members = json_object_members(document, kDocumentDepth);
    if (!members) throw MalformedJsonText();
    for (auto& [key, value] : *members) {
      // A table named twice is read from its last array, as the reader reads it.
      if (auto it = tables_.find(key); it != tables_.end() && !json_value_ok(it->second.text)) throw MalformedJsonText();
      const bool rows_read_later = restored_table(key) && first_json_char(value) == '[';
      tables_[key] = {value, !rows_read_later};
    }
    for (auto& [key, table] : tables_) {
      if (table.read && !json_value_ok(table.text)) throw MalformedJsonText();
    }
  }

  RowsOf rows() {
    return [this](std::string_view key) -> std::optional<TableRows> {
      auto it = tables_.find(key);
      if (it == tables_.end() || it->second.read) return std::nullopt;
      Table& table = it->second;
      size_t count = 0;
      if (!for_each_json_element(table.text, kTableDepth, [&](std::string_view) { ++count; })) {
        throw MalformedJsonText();
      }
      if (count == 0) {
        table.read = true;
        return std::nullopt;
      }
      return TableRows{count, [&table](const std::function<void(const Row&)>& each) {
                         for_each_json_element(table.text, kTableDepth,
                                               [&](std::string_view text) { read_row(text, each); });
                         table.read = true;
                       }};
    };
  }

  // Whether the tables not read yet are JSON text: a restore refused before it
  // came to them is refused for them first, as the reader refuses the whole.
  bool unread_ok() const {
    return std::all_of(tables_.begin(), tables_.end(),
                       [](const auto& entry) { return entry.second.read || json_value_ok(entry.second.text); });
  }

 private:
  struct Table {
    std::string_view text;
    bool read = false;  // checked, or its rows read
  };
  std::map<std::string, Table, std::less<>> tables_;
};

}  // namespace

std::string restore_document(Database& db, const Json& data, const std::vector<TableInfo>& stored) {
  return restore(db, rows_of_value(data), make_rules(stored));
}

// The document is read from its text a table and a row at a time: a restore of
// a million rows never holds them beside the text. A document that is no
// object holds no tables.
Answer import_json_data(CommandContext& ctx, const JsonText& data) {
  const std::vector<Rule>& rules = stored_rules();
  if (first_json_char(data.text) == '{') {
    DocumentText document(data.text);
    try {
      return Answer::json(restore(ctx.db(), document.rows(), rules));
    } catch (const MalformedJsonText&) {
      throw;
    } catch (...) {
      if (!document.unread_ok()) throw MalformedJsonText();
      throw;
    }
  }
  Json value;
  try {
    value = parse_json(data.text);
  } catch (const JsonSyntaxError&) {
    throw MalformedJsonText();
  }
  return Answer::json(restore(ctx.db(), rows_of_value(value), rules));
}

namespace {

// The text of a backup file as the page reads a chosen file: only a file the
// user chose in an open dialog during this run; bytes that are not UTF-8
// become U+FFFD as the bridge replaces them. Throws the refusal or the
// operating system's error text.
std::string chosen_file_text(CommandContext& ctx, const std::string& path) {
  if (auto refused = ctx.windows.check_read_path(path)) throw std::runtime_error(*refused);
  ReadResult read = read_whole_file(path);
  if (read.index() == 1) throw std::runtime_error(std::get<1>(read));
  std::string& bytes = std::get<0>(read);
  return utf8_error(bytes) ? valid_utf8(bytes) : std::move(bytes);
}

// The members of a backup file's document as the page reads them; throws the
// reader's error text when the page could not read it as JSON.
std::vector<PageMember> members_of(std::string_view text) {
  auto members = page_document_members(text);
  if (!members) {
    parse_json(text);  // says what is wrong
    throw std::runtime_error("The file is not JSON text");
  }
  return std::move(*members);
}

}  // namespace

Answer read_backup_kinds(CommandContext& ctx, const std::string& path) {
  const std::string text = chosen_file_text(ctx, path);
  JsonWriter out;
  out.begin_array();
  for (const PageMember& member : members_of(text)) {
    if (!member.elements || *member.elements == 0) continue;
    out.begin_object();
    out.key("key").string(member.key);
    out.key("count").integer(static_cast<int64_t>(*member.elements));
    out.end_object();
  }
  out.end_array();
  return Answer::json(out.take());
}

namespace {

// The ticked members of the document, each once, in the order ticked; a key
// the document does not hold is passed over.
std::vector<const PageMember*> ticked_members(const std::vector<PageMember>& members, const std::vector<Json>& keys) {
  std::vector<const PageMember*> ticked;
  std::set<std::string_view> taken;
  for (const Json& key : keys) {
    if (!key.is_string() || !taken.insert(key.get_ref<const std::string&>()).second) continue;
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const PageMember& m) { return m.key == key.get_ref<const std::string&>(); });
    if (member != members.end()) ticked.push_back(&*member);
  }
  return ticked;
}

// The ticked members' document as the page wrote it, restored by
// import_json_data, with the answer the page's own call would have had.
Answer restore_as_sent(CommandContext& ctx, const std::vector<const PageMember*>& ticked) {
  std::string document = "{";
  for (const PageMember* member : ticked) {
    if (document.size() > 1) document += ',';
    document += JsonWriter().string(member->key).text();
    document += ':';
    append_as_page_writes(document, member->value);
  }
  document += '}';
  try {
    return import_json_data(ctx, JsonText{document});
  } catch (const MalformedJsonText&) {
    // What the page's call of the restore would have been answered.
    try {
      parse_json(R"({"data":)" + document + "}");
    } catch (const JsonSyntaxError& error) {
      return Answer::error(valid_utf8(std::string("invalid args for command `import_json_data`: ") + error.what()));
    }
    throw;
  }
}

// The rows of the ticked tables read straight from the file's text, each row
// as restore_as_sent's document holds it: its numbers as the page writes them,
// and a row with escapes or other values written as the page writes it and
// read from that. Only for members that are tables the restore reads, each an
// array; anything such a document would refuse throws.
RowsOf rows_as_sent(const std::vector<const PageMember*>& ticked) {
  return [&ticked](std::string_view key) -> std::optional<TableRows> {
    const auto member = std::find_if(ticked.begin(), ticked.end(), [&](const PageMember* m) { return m->key == key; });
    if (member == ticked.end() || (*member)->elements.value_or(0) == 0) return std::nullopt;
    // JSON text as the page reads it (page_document_members found it so): a
    // row and its commas are all there is to read.
    const std::string_view text = (*member)->value;
    return TableRows{*(*member)->elements, [text](const std::function<void(const Row&)>& each) {
                       const auto skip_space = [&](size_t i) {
                         while (i < text.size() && is_json_space(text[i])) ++i;
                         return i;
                       };
                       Row row;
                       std::string number;   // a number as the page writes it
                       std::string written;  // a row as the page writes it
                       for (size_t i = skip_space(1); i < text.size() && text[i] != ']';) {
                         const size_t start = i;
                         if (quick_object(text, i, row, &number)) {
                           each(row);
                         } else {
                           const auto end = json_value_end(text, start, kTableDepth);
                           if (!end) throw MalformedJsonText();
                           written.clear();
                           append_as_page_writes(written, text.substr(start, *end - start));
                           read_row(written, each);
                           i = *end;
                         }
                         i = skip_space(i);
                         if (i < text.size() && text[i] == ',') i = skip_space(i + 1);
                       }
                     }};
  };
}

}  // namespace

// The usual backup (every ticked member a table of rows) is restored from the
// file's own text, a row at a time; the document as the page wrote it is built
// only when that restore fails (undone as a whole), or for members of other
// kinds, so that every answer is the one the page's document would get.
Answer restore_backup_file(CommandContext& ctx, const std::string& path, const std::vector<Json>& keys) {
  const std::string text = chosen_file_text(ctx, path);
  const std::vector<PageMember> members = members_of(text);
  const std::vector<const PageMember*> ticked = ticked_members(members, keys);
  const bool rows_only = std::all_of(ticked.begin(), ticked.end(), [](const PageMember* member) {
    return restored_table(member->key) && member->elements.has_value();
  });
  if (rows_only) {
    try {
      return Answer::json(restore(ctx.db(), rows_as_sent(ticked), stored_rules()));
    } catch (...) {
      // Undone: the document as sent says what is wrong with it.
    }
  }
  return restore_as_sent(ctx, ticked);
}

namespace {

// Every stored table but the settings, each after every table whose columns
// name its rows (the last of the schema's order that nothing left names goes
// next), so the foreign keys never refuse a step.
std::vector<std::string_view> tables_to_clear(const std::vector<TableInfo>& stored) {
  std::vector<const TableInfo*> left;
  for (const TableInfo& table : stored) {
    if (table.name != table_of<Setting>()) left.push_back(&table);
  }
  const auto named = [&](std::string_view name) {
    return std::any_of(left.begin(), left.end(), [&](const TableInfo* table) {
      return std::any_of(table->columns.begin(), table->columns.end(),
                         [&](const ColumnInfo& column) { return column.references == name; });
    });
  };
  std::vector<std::string_view> order;
  while (!left.empty()) {
    auto next = std::find_if(left.rbegin(), left.rend(), [&](const TableInfo* table) { return !named(table->name); });
    if (next == left.rend()) throw std::logic_error("the stored tables name each other in a circle");
    order.push_back((*next)->name);
    left.erase(std::next(next).base());
  }
  return order;
}

}  // namespace

// All in one transaction: killed or failing part-way (a full disk), the clear
// leaves every table as it was.
Answer clear_all_data(CommandContext& ctx) {
  static const std::vector<std::string_view> tables = tables_to_clear(stored_tables());
  Database& db = ctx.db();
  Transaction tx(db);
  for (std::string_view table : tables) db.exec("DELETE FROM " + std::string(table));
  tx.commit();
  return Answer::null();
}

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
