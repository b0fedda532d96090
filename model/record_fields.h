// A record's field table and its decoding from JSON: Field, the type traits
// the record machinery uses, decode_value and decode_record. model/record.h
// (which includes this) explains the field tables; include that one.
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

}  // namespace hw
