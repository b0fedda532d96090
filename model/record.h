// The record machinery: one field table per record drives its decoder, its JSON
// writer, its row reader and its binder.
//
// A record is a plain struct plus a specialisation of RecordInfo naming the
// struct and listing its fields in declaration order:
//
//   template <> struct RecordInfo<Tag> {
//     static constexpr std::string_view name = "Tag";
//     static constexpr auto fields = std::make_tuple(
//         Field{"id", &Tag::id}, Field{"name", &Tag::name}, Field{"color", &Tag::color});
//   };
//
// The array form holds one element per field; a record may set
// `static constexpr size_t min_elements` to let trailing optional fields be left out.
// A member of type std::optional<T> is an optional field (null and absence mean
// no value); any other member is required. Field types: int64_t, int32_t,
// uint32_t, double, bool, std::string, or another record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/database.h"
#include "model/json.h"

namespace hw {

template <typename R>
struct RecordInfo;  // specialised for every record

template <typename R, typename M>
struct Field {
  std::string_view key;
  M R::*member;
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
std::optional<std::string> decode_value(const Json& json, double& out);
std::optional<std::string> decode_value(const Json& json, bool& out);
std::optional<std::string> decode_value(const Json& json, std::string& out);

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

// ---- Rows ----

// Reads a record from the current row: field i from column first + i.
template <typename R>
R read_row(const Statement& stmt, int first = 0) {
  R record{};
  int index = first;
  std::apply(
      [&](const auto&... field) {
        ((record.*(field.member) =
              stmt.get<std::remove_cvref_t<decltype(record.*(field.member))>>(index++)),
         ...);
      },
      RecordInfo<R>::fields);
  return record;
}

// Runs a query and reads every row as a record; stops at the first row that does not fit.
template <typename R, typename... Values>
std::vector<R> query_records(Database& db, std::string_view sql, const Values&... values) {
  Statement stmt = db.prepare(sql);
  stmt.bind_all(values...);
  std::vector<R> records;
  while (stmt.step()) records.push_back(read_row<R>(stmt));
  return records;
}

// Binds the named members of a record as the statement's parameters, in order.
template <typename R, typename... Members>
void bind_members(Statement& stmt, const R& record, Members... members) {
  stmt.bind_all((record.*members)...);
}

}  // namespace hw
