// The record machinery: one field table per record drives its decoder, its JSON
// writer, its SQL (column lists, INSERT and UPDATE texts), its row reader and
// its binder. model/ stands on the database layer (sqlite/) and nlohmann-json only.
//
// A record is a plain struct plus a specialisation of RecordInfo naming the
// struct, its table when it is stored, and its fields in declaration order:
//
//   template <> struct RecordInfo<Tag> {
//     static constexpr std::string_view name = "Tag";
//     static constexpr std::string_view table = "tags";
//     static constexpr auto fields = std::make_tuple(
//         Field{"id", &Tag::id}, Field{"name", &Tag::name}, Field{"color", &Tag::color});
//   };
//
// A field's column is named like its key unless the field names it
// (Field{"source_type", &CalendarSource::source_type, "type"}). A stored
// field may say more of its column: .refers_to("projects") for a reference,
// .int32_column() for a signed 32-bit integer, .within(0, 59) for an integer
// kept within bounds, .not_in_backups() for a column the backup document
// leaves out (model/stored_table.h reads them), .not_blank("Project name") for
// a text that must hold more than blanks, .absent_as(1) for an optional integer
// that is stored as that value when the record leaves it out. The record's
// statements never store an integer outside its field's bounds
// (stored_range_text), nor a blank text in a field that may not hold one
// (require_text).
// The array form holds one element per field; a record may set
// `static constexpr size_t min_elements` to let trailing optional fields be left out.
// A member of type std::optional<T> is an optional field (null and absence mean
// no value); any other member is required. Field types: int64_t, int32_t,
// uint32_t, double, bool, std::string, or another record.
//
// In SQL: select_sql<R>("ORDER BY name") reads every field; insert_record and
// update_record (on insert_sql<R>() and update_sql<R>()) write every field but
// `id` through parameters named ":key", which bind_record fills by name;
// query_records checks once per statement that the columns come in field order
// (a SELECT in another order is refused, never read into the wrong fields).
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "sqlite/database.h"
#include "model/json.h"

namespace hw {

template <typename R>
struct RecordInfo;  // specialised for every record

template <typename R, typename M>
struct Field {
  std::string_view key;
  M R::*member;
  std::string_view column_name = {};  // set only when the column is not named like the key
  std::string_view references = {};   // the table whose `id` a stored reference names
  bool holds_int32 = false;           // an integer column whose values are signed 32-bit, whatever the member
  bool in_backups = true;             // the backup document carries the column
  int64_t lowest = std::numeric_limits<int64_t>::min();  // the bounds of the integers the column stores
  int64_t highest = std::numeric_limits<int64_t>::max();
  std::string_view text_label = {};   // a text that may not be blank, as a refusal names it
  std::optional<int64_t> absent = {}; // what an optional integer left out is stored as (else NULL)

  constexpr std::string_view column() const { return column_name.empty() ? key : column_name; }
  // The same field, naming a row of `table` by its id.
  constexpr Field refers_to(std::string_view table) const {
    Field f = *this;
    f.references = table;
    return f;
  }
  // The same field, stored as a signed 32-bit integer.
  constexpr Field int32_column() const {
    Field f = within(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    f.holds_int32 = true;
    return f;
  }
  // The same field, storing only integers from `low` to `high`.
  constexpr Field within(int64_t low, int64_t high) const {
    Field f = *this;
    f.lowest = low;
    f.highest = high;
    return f;
  }
  // The same text field, refused when empty or only blanks; `label` names it.
  constexpr Field not_blank(std::string_view label) const {
    Field f = *this;
    f.text_label = label;
    return f;
  }
  // The same optional integer field, stored as `value` when the record leaves it
  // out or sends null: the value a restored row without it takes, so that a
  // backup brings back what was stored and no reader meets a NULL there.
  constexpr Field absent_as(int64_t value) const {
    static_assert(std::is_same_v<M, std::optional<int64_t>>, "only an optional integer is stored in its absence");
    Field f = *this;
    f.absent = value;
    return f;
  }
  // The same field, left out of the backup document.
  constexpr Field not_in_backups() const {
    Field f = *this;
    f.in_backups = false;
    return f;
  }
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct Unwrapped {
  using type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};

// A required field whose column may still hold NULL (a row stored before its
// value was checked, or written by hand): decoding asks for a value as for any
// required field, while a NULL column reads as no value and is written as null,
// so one such row does not fail a whole list.
template <typename T>
struct Nullable : std::optional<T> {
  using std::optional<T>::optional;
};

template <typename T, typename = void>
struct IsRecord : std::false_type {};
template <typename T>
struct IsRecord<T, std::void_t<decltype(RecordInfo<T>::fields)>> : std::true_type {};

template <typename R>
constexpr size_t field_count() {
  return std::tuple_size_v<std::remove_cv_t<decltype(RecordInfo<R>::fields)>>;
}

// The outcome of decoding: the value, or the refusal text.
template <typename T>
using Decoded = std::variant<T, std::string>;

// ---- Decoding one value ----

std::optional<std::string> decode_value(const Json& json, int64_t& out);
std::optional<std::string> decode_value(const Json& json, int32_t& out);
std::optional<std::string> decode_value(const Json& json, uint32_t& out);
std::optional<std::string> decode_value(const Json& json, uint8_t& out);
std::optional<std::string> decode_value(const Json& json, double& out);
std::optional<std::string> decode_value(const Json& json, bool& out);
std::optional<std::string> decode_value(const Json& json, std::string& out);
// Any JSON value, as it is.
std::optional<std::string> decode_value(const Json& json, Json& out);

template <typename R>
Decoded<R> decode_record(const Json& json);

template <typename R>
  requires IsRecord<R>::value
std::optional<std::string> decode_value(const Json& json, R& out) {
  Decoded<R> decoded = decode_record<R>(json);
  if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
  out = std::move(std::get<R>(decoded));
  return std::nullopt;
}

template <typename T>
std::optional<std::string> decode_value(const Json& json, std::optional<T>& out) {
  if (json.is_null()) {
    out.reset();
    return std::nullopt;
  }
  T value{};
  if (auto error = decode_value(json, value)) return error;
  out = std::move(value);
  return std::nullopt;
}

template <typename T>
std::optional<std::string> decode_value(const Json& json, Nullable<T>& out) {
  T value{};
  if (auto error = decode_value(json, value)) return error;
  out.emplace(std::move(value));
  return std::nullopt;
}

// A list: every element decoded alike; the first that fails refuses the list.
template <typename T>
std::optional<std::string> decode_value(const Json& json, std::vector<T>& out) {
  if (!json.is_array()) return "invalid type: " + describe_value(json) + ", expected a sequence";
  out.clear();
  out.reserve(json.size());
  for (const Json& element : json) {
    T value{};
    if (auto error = decode_value(element, value)) return error;
    out.push_back(std::move(value));
  }
  return std::nullopt;
}

// ---- Decoding a record ----

namespace detail {

template <typename R, size_t I = 0>
std::optional<std::string> decode_field_by_key(const std::string& key, const Json& value, R& record,
                                               std::vector<bool>& present) {
  constexpr auto& fields = RecordInfo<R>::fields;
  if constexpr (I < std::tuple_size_v<std::remove_cv_t<std::remove_reference_t<decltype(fields)>>>) {
    const auto& field = std::get<I>(fields);
    if (key == field.key) {
      present[I] = true;
      return decode_value(value, record.*(field.member));
    }
    return decode_field_by_key<R, I + 1>(key, value, record, present);
  } else {
    return std::nullopt;  // a key the record does not know is ignored
  }
}

template <typename R, size_t I = 0>
std::optional<std::string> first_missing_field(const std::vector<bool>& present) {
  constexpr auto& fields = RecordInfo<R>::fields;
  if constexpr (I < std::tuple_size_v<std::remove_cv_t<std::remove_reference_t<decltype(fields)>>>) {
    const auto& field = std::get<I>(fields);
    using Member = std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>;
    if (!IsOptional<Member>::value && !present[I]) return "missing field `" + std::string(field.key) + "`";
    return first_missing_field<R, I + 1>(present);
  } else {
    return std::nullopt;
  }
}

// How many leading elements the array form needs: every field, unless the
// record says its trailing optional fields may be left out.
template <typename R, typename = void>
struct MinElements {
  static constexpr size_t value = field_count<R>();
};
template <typename R>
struct MinElements<R, std::void_t<decltype(RecordInfo<R>::min_elements)>> {
  static constexpr size_t value = RecordInfo<R>::min_elements;
};

template <typename R, size_t I = 0>
std::optional<std::string> decode_elements(const Json& array, R& record) {
  constexpr auto& fields = RecordInfo<R>::fields;
  if constexpr (I < std::tuple_size_v<std::remove_cv_t<std::remove_reference_t<decltype(fields)>>>) {
    if (I >= array.size()) return std::nullopt;  // a trailing optional field left out
    if (auto error = decode_value(array[I], record.*(std::get<I>(fields).member))) return error;
    return decode_elements<R, I + 1>(array, record);
  } else {
    return std::nullopt;
  }
}

}  // namespace detail

// Decodes a record from its object form (keys visited in byte order, unknown
// keys ignored, absent required fields reported in declaration order) or its
// array form (exactly one element per field).
template <typename R>
Decoded<R> decode_record(const Json& json) {
  R record{};
  if (json.is_object()) {
    std::vector<bool> present(field_count<R>(), false);
    for (const auto& [key, value] : json.items()) {
      if (auto error = detail::decode_field_by_key<R>(key, value, record, present)) return std::move(*error);
    }
    if (auto missing = detail::first_missing_field<R>(present)) return std::move(*missing);
    return record;
  }
  if (json.is_array()) {
    // The length is checked before any element is read.
    if (json.size() < detail::MinElements<R>::value) {
      return "invalid length " + std::to_string(json.size()) + ", expected struct " +
             std::string(RecordInfo<R>::name) + " with " + std::to_string(field_count<R>()) + " elements";
    }
    if (json.size() > field_count<R>()) {
      return "invalid length " + std::to_string(json.size()) + ", expected fewer elements in array";
    }
    if (auto error = detail::decode_elements<R>(json, record)) return std::move(*error);
    return record;
  }
  return "invalid type: " + describe_value(json) + ", expected struct " + std::string(RecordInfo<R>::name);
}

// ---- Writing ----

inline void write_value(JsonWriter& w, int64_t v) { w.integer(v); }
inline void write_value(JsonWriter& w, int32_t v) { w.integer(v); }
inline void write_value(JsonWriter& w, uint32_t v) { w.integer(v); }
inline void write_value(JsonWriter& w, double v) { w.number(v); }
inline void write_value(JsonWriter& w, bool v) { w.boolean(v); }
inline void write_value(JsonWriter& w, const std::string& v) { w.string(v); }

template <typename R>
  requires IsRecord<R>::value
void write_value(JsonWriter& w, const R& record);

template <typename T>
void write_value(JsonWriter& w, const std::optional<T>& v) {
  if (v) write_value(w, *v);
  else w.null();
}

// Writes a record as an object with every field, in declaration order.
template <typename R>
  requires IsRecord<R>::value
void write_value(JsonWriter& w, const R& record) {
  w.begin_object();
  std::apply(
      [&](const auto&... field) {
        ((w.key(field.key), write_value(w, record.*(field.member))), ...);
      },
      RecordInfo<R>::fields);
  w.end_object();
}

// Writes a record as an object with every field, its keys in ascending byte
// order (the order of the answers the pages have).
template <typename R>
  requires IsRecord<R>::value
void write_sorted(JsonWriter& w, const R& record) {
  static const std::vector<size_t> order = [] {
    std::vector<std::string_view> keys;
    std::apply([&](const auto&... field) { (keys.push_back(field.key), ...); }, RecordInfo<R>::fields);
    std::vector<size_t> indexes(keys.size());
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
    std::sort(indexes.begin(), indexes.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    return indexes;
  }();
  w.begin_object();
  for (size_t wanted : order) {
    size_t index = 0;
    std::apply(
        [&](const auto&... field) {
          ((index++ == wanted ? (w.key(field.key), write_value(w, record.*(field.member)), 0) : 0), ...);
        },
        RecordInfo<R>::fields);
  }
  w.end_object();
}

template <typename T>
void write_value(JsonWriter& w, const std::vector<T>& list) {
  w.begin_array();
  for (const T& item : list) write_value(w, item);
  w.end_array();
}

// One record or a list of records as compact JSON text.
template <typename T>
std::string to_json(const T& value) {
  JsonWriter writer;
  write_value(writer, value);
  return writer.take();
}

// ---- Hand-built objects ----

// One JSON object written by hand, whose keys must come in ascending byte order
// (the order the pages' answers have). A key out of order is a fault in the
// command and throws std::logic_error, so the recorded answers catch it.
//
//   JsonWriter w;
//   SortedObject(w).field("expenses", expenses).field("invoices", invoices).end();
class SortedObject {
 public:
  explicit SortedObject(JsonWriter& w) : w_(w) { w_.begin_object(); }
  // Writes the key; the caller writes its value next.
  JsonWriter& key(std::string_view key) {
    if (written_ && key <= last_) {
      throw std::logic_error("key \"" + std::string(key) + "\" written after \"" + last_ + "\"");
    }
    written_ = true;
    last_ = key;
    return w_.key(key);
  }
  // The key and its value, written by the record rules (null for an empty optional).
  template <typename T>
  SortedObject& field(std::string_view name, const T& value) {
    key(name);
    write_value(w_, value);
    return *this;
  }
  void end() { w_.end_object(); }

 private:
  JsonWriter& w_;
  std::string last_;
  bool written_ = false;
};

// ---- SQL made from the field table ----

namespace detail {

template <typename R, typename Each>
void for_each_field(Each&& each) {
  std::apply([&](const auto&... field) { (each(field), ...); }, RecordInfo<R>::fields);
}

inline bool listed(std::string_view key, std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace detail

// Field keys a statement leaves out.
using SkippedKeys = std::initializer_list<std::string_view>;

// "id, name, email": the record's columns in field order, each after `prefix`
// (a table alias such as "t.").
template <typename R>
std::string column_list(std::string_view prefix = "") {
  std::string text;
  detail::for_each_field<R>([&](const auto& field) {
    if (!text.empty()) text += ", ";
    text.append(prefix).append(field.column());
  });
  return text;
}

// "SELECT <every column> FROM <table> <rest>".
template <typename R>
std::string select_sql(std::string_view rest = "") {
  std::string text = "SELECT " + column_list<R>() + " FROM " + std::string(RecordInfo<R>::table);
  if (!rest.empty()) text.append(" ").append(rest);
  return text;
}

// "INSERT INTO <table> (name, ...) VALUES (:name, ...)": every field but `id` and `skip`.
template <typename R>
std::string insert_sql(SkippedKeys skip = {}) {
  std::string columns, values;
  detail::for_each_field<R>([&](const auto& field) {
    if (field.key == "id" || detail::listed(field.key, skip)) return;
    if (!columns.empty()) {
      columns += ", ";
      values += ", ";
    }
    columns.append(field.column());
    values.append(":").append(field.key);
  });
  return "INSERT INTO " + std::string(RecordInfo<R>::table) + " (" + columns + ") VALUES (" + values + ")";
}

// "UPDATE <table> SET name = :name, ... WHERE id = :id": every field but `id` and `skip`.
template <typename R>
std::string update_sql(SkippedKeys skip = {}) {
  std::string sets;
  detail::for_each_field<R>([&](const auto& field) {
    if (field.key == "id" || detail::listed(field.key, skip)) return;
    if (!sets.empty()) sets += ", ";
    sets.append(field.column()).append(" = :").append(field.key);
  });
  return "UPDATE " + std::string(RecordInfo<R>::table) + " SET " + sets + " WHERE id = :id";
}

// "Refused to store {key}: {value} is not between {lowest} and {highest}": an
// integer outside its field's bounds is never bound (bind_record).
std::string stored_range_text(std::string_view key, int64_t value, int64_t lowest, int64_t highest);
// The same, of an integer written as `value` (one beyond 64 bits).
std::string stored_range_text(std::string_view key, std::string_view value, int64_t lowest, int64_t highest);

// Whether a text is empty or holds only blanks (space, tab, line feed, vertical
// tab, form feed, carriage return).
bool is_blank_text(std::string_view text);

// Refuses a blank text (is_blank_text) with "{label} is required" (DbError):
// the check of every command that stores a text that must say something.
void require_text(std::string_view text, std::string_view label);

namespace detail {

// Refuses a blank text in a field that may not hold one (require_text).
template <typename F, typename M>
void check_required_text(const F& field, const M& value) {
  if constexpr (std::is_same_v<M, std::string>) {
    if (!field.text_label.empty()) require_text(value, field.text_label);
  }
}

// Throws DbError (stored_range_text) for an integer outside the field's bounds.
template <typename F, typename M>
void check_stored_range(const F& field, const M& value) {
  if constexpr (std::is_same_v<M, int64_t>) {
    if (value < field.lowest || value > field.highest) {
      throw DbError(stored_range_text(field.key, value, field.lowest, field.highest));
    }
  } else if constexpr (std::is_same_v<M, std::optional<int64_t>>) {
    if (value) check_stored_range(field, *value);
  }
}

// The value a field stores: the record's, or the field's value in its absence.
template <typename F, typename M>
void bind_field(Statement& stmt, int index, const F& field, const M& value) {
  if constexpr (std::is_same_v<M, std::optional<int64_t>>) {
    if (!value && field.absent) return stmt.bind(index, *field.absent);
  }
  stmt.bind(index, value);
}

}  // namespace detail

// Binds every parameter of the statement, each named after a field (":key"),
// to that field's value (or, when left out, the value the field stores in its
// absence); an integer outside its field's bounds is refused
// (DbError, stored_range_text). A parameter that names no field is a fault in
// the statement (std::logic_error); bind such values by name afterwards instead.
// A blank text in a field that may not hold one is refused (require_text).
template <typename R>
void bind_record(Statement& stmt, const R& record) {
  for (int index = 1; index <= stmt.parameter_count(); ++index) {
    const std::string name = stmt.parameter_name(index);
    bool bound = false;
    detail::for_each_field<R>([&](const auto& field) {
      if (!bound && name.size() == field.key.size() + 1 && name[0] == ':' && name.compare(1, name.npos, field.key) == 0) {
        detail::check_stored_range(field, record.*(field.member));
        detail::check_required_text(field, record.*(field.member));
        detail::bind_field(stmt, index, field, record.*(field.member));
        bound = true;
      }
    });
    if (!bound) {
      throw std::logic_error("parameter " + (name.empty() ? "?" + std::to_string(index) : name) +
                             " names no field of " + std::string(RecordInfo<R>::name));
    }
  }
}

// Inserts the record: every field but `id` and `skip`, bound by name. Answers
// the new row's id.
template <typename R>
int64_t insert_record(Database& db, const R& record, SkippedKeys skip = {}) {
  Statement stmt = db.prepare(insert_sql<R>(skip));
  bind_record(stmt, record);
  stmt.execute();
  return db.last_insert_rowid();
}

// Rewrites the row whose id the record holds: every field but `id` and `skip`.
// A record without an id, or with one no row has, changes nothing. Answers the
// number of rows changed.
template <typename R>
int64_t update_record(Database& db, const R& record, SkippedKeys skip = {}) {
  Statement stmt = db.prepare(update_sql<R>(skip));
  bind_record(stmt, record);
  return stmt.execute();
}

// ---- Rows ----

// Checks that the statement's columns from `first` on are the record's columns
// in field order (std::logic_error naming the first that is not). Needs no row:
// call it once per statement, before reading rows with read_row.
template <typename R>
void check_columns(const Statement& stmt, int first = 0) {
  int index = first;
  detail::for_each_field<R>([&](const auto& field) {
    const std::string found = index < stmt.column_count() ? stmt.column_name(index) : "";
    if (found != field.column()) {
      throw std::logic_error("column " + std::to_string(index) + " of the statement is `" + found + "`, but " +
                             std::string(RecordInfo<R>::name) + " reads `" + std::string(field.column()) + "` there");
    }
    ++index;
  });
}

namespace detail {

template <typename T>
void read_column(const Statement& stmt, int index, T& out) {
  out = stmt.get<T>(index);
}
template <typename T>
void read_column(const Statement& stmt, int index, Nullable<T>& out) {
  if (stmt.is_null(index)) out.reset();
  else out.emplace(stmt.get<T>(index));
}

}  // namespace detail

// Reads a record from the current row: field i from column first + i.
template <typename R>
R read_row(const Statement& stmt, int first = 0) {
  R record{};
  int index = first;
  std::apply([&](const auto&... field) { (detail::read_column(stmt, index++, record.*(field.member)), ...); },
             RecordInfo<R>::fields);
  return record;
}

// Runs a query and reads every row as a record, after checking its columns
// once; stops at the first row that does not fit.
template <typename R, typename... Values>
std::vector<R> query_records(Database& db, std::string_view sql, const Values&... values) {
  Statement stmt = db.prepare(sql);
  check_columns<R>(stmt);
  stmt.bind_all(values...);
  std::vector<R> records;
  while (stmt.step()) records.push_back(read_row<R>(stmt));
  return records;
}

}  // namespace hw
