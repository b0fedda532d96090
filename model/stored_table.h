// The stored table a record describes: its field table (each field's column,
// the table it refers to, its width) and the columns it lists as stored_only,
// read as one description of the table's columns, which the backup document
// and the restore are made from.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/record.h"

namespace hw {

// How a stored column's value is held: the class of its declared type and,
// for integers, the width or the flag the record reads it as.
enum class ColumnType {
  Integer,  // INTEGER, 64-bit
  Int32,    // INTEGER, signed 32-bit
  Flag,     // INTEGER 0/1, a bool in the record
  Real,     // REAL
  Text,     // TEXT
};

// A column of a stored table that the record does not carry (`created_at`),
// in the table's order; listed in RecordInfo<R>::stored_only.
struct StoredColumn {
  std::string_view name;
  ColumnType type;
  bool in_backups = false;  // the backup document carries it
  std::string_view references = {};  // the table whose id it names (NULL when it names none), or empty
};

// ---- The stored table a record describes ----

// One column of a stored table, as the record's field table (or its
// stored_only list) describes it.
struct ColumnInfo {
  std::string_view name;        // the column
  std::string_view key;         // the record's key for it; the name for a column the record does not carry
  ColumnType type;
  std::string_view references;  // the table whose id it names, or empty
  bool in_backups;
  bool carried;                 // a field of the record
  bool row_id;                  // the field `id`, which the database assigns
  bool optional = false;        // a field the record may leave without a value (a std::optional member)
  int64_t lowest = std::numeric_limits<int64_t>::min();  // the bounds of an integer it stores
  int64_t highest = std::numeric_limits<int64_t>::max();
  std::optional<int64_t> absent = {};  // what the value is stored as when a record leaves it out (.absent_as)
};

struct TableInfo {
  std::string_view name;
  std::vector<ColumnInfo> columns;  // the record's fields in order, then the columns it does not carry
};

// "INTEGER", "REAL" or "TEXT": the declared type of a column holding `type`.
constexpr std::string_view declared_type(ColumnType type) {
  switch (type) {
    case ColumnType::Real: return "REAL";
    case ColumnType::Text: return "TEXT";
    default: return "INTEGER";
  }
}

namespace detail {

template <typename T>
struct StoredValue : Unwrapped<T> {};
template <typename T>
struct StoredValue<Nullable<T>> {
  using type = T;
};

template <typename M>
constexpr ColumnType column_type() {
  using T = typename StoredValue<M>::type;
  if constexpr (std::is_same_v<T, bool>) return ColumnType::Flag;
  else if constexpr (std::is_same_v<T, int32_t>) return ColumnType::Int32;
  else if constexpr (std::is_same_v<T, int64_t>) return ColumnType::Integer;
  else if constexpr (std::is_same_v<T, double>) return ColumnType::Real;
  else {
    static_assert(std::is_same_v<T, std::string>, "a stored field is an integer, a number, a flag or a text");
    return ColumnType::Text;
  }
}

template <typename R, typename = void>
struct StoredOnly {
  static constexpr std::array<StoredColumn, 0> value{};
};
template <typename R>
struct StoredOnly<R, std::void_t<decltype(RecordInfo<R>::stored_only)>> {
  static constexpr auto value = RecordInfo<R>::stored_only;
};

}  // namespace detail

// The table of a stored record: its fields' columns, then the columns listed
// in RecordInfo<R>::stored_only.
template <typename R>
TableInfo describe_table() {
  TableInfo table{RecordInfo<R>::table, {}};
  detail::for_each_field<R>([&](const auto& field) {
    using Member = std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>;
    ColumnType type = detail::column_type<Member>();
    if (field.holds_int32 && type == ColumnType::Integer) type = ColumnType::Int32;
    // A 32-bit column stores no integer beyond 32 bits, whatever the field says.
    const bool narrow = type == ColumnType::Int32;
    table.columns.push_back({field.column(), field.key, type, field.references, field.in_backups, true,
                             field.key == "id", IsOptional<Member>::value,
                             narrow ? std::max<int64_t>(field.lowest, std::numeric_limits<int32_t>::min()) : field.lowest,
                             narrow ? std::min<int64_t>(field.highest, std::numeric_limits<int32_t>::max()) : field.highest,
                             field.absent});
  });
  for (const StoredColumn& column : detail::StoredOnly<R>::value) {
    table.columns.push_back({column.name, column.name, column.type, column.references, column.in_backups, false, false,
                             true});
  }
  return table;
}

// The key of the field of R that holds `member` (a fault, std::logic_error, when none does).
template <typename R, typename M>
std::string_view key_of(M R::*member) {
  std::string_view key;
  detail::for_each_field<R>([&](const auto& field) {
    if constexpr (std::is_same_v<decltype(field.member), M R::*>) {
      if (field.member == member) key = field.key;
    }
  });
  if (key.empty()) throw std::logic_error("a member of " + std::string(RecordInfo<R>::name) + " that no field holds");
  return key;
}

}  // namespace hw
