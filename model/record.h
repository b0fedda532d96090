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
#include "model/record_fields.h"

namespace hw {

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
