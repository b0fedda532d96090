// each_value(?1, x[, y]): a pass of the caller's own over the rows of a
// statement, run inside SQLite's loop. Every row's x (and y) is handed, in
// place, to a function of the caller's taking as many values; no row leaves the statement one at a time through step(),
// which costs more than reading the value itself. For a command that counts or
// sums every row in a way no statement of the same cost can.
//
//   each_value(db, "SELECT each_value(?1, description) FROM time_entries",
//              [&](const ValueRef& value) { ... });
//
// The statement's ?1 carries the function (bound as a pointer, which SQL text
// cannot make); each_value() without it fails the statement. A function that
// throws stops the statement, and its exception is thrown again from here.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>

#include "sqlite/database.h"

struct sqlite3;

namespace hw {

// A value as the row holds it: its class and, for a text or a blob, its bytes
// (valid only during the call), for an integer its value.
struct ValueRef {
  enum class Type { Integer, Float, Text, Blob, Null };
  Type type;
  std::string_view bytes;
  int64_t integer = 0;
};

namespace detail {
struct EachValueVisitor {
  void (*call)(void* self, const ValueRef* values);
  void* self;
  int count;  // values per row
  std::exception_ptr failure;
};
void run_each_value(Database& db, std::string_view sql, EachValueVisitor& visitor);
}  // namespace detail

template <typename Visit>
void each_value(Database& db, std::string_view sql, Visit&& visit) {
  using Function = std::remove_reference_t<Visit>;
  if constexpr (std::is_invocable_v<Function&, const ValueRef&>) {
    detail::EachValueVisitor visitor{
        [](void* self, const ValueRef* values) { (*static_cast<Function*>(self))(values[0]); }, &visit, 1, nullptr};
    detail::run_each_value(db, sql, visitor);
  } else {
    detail::EachValueVisitor visitor{
        [](void* self, const ValueRef* values) { (*static_cast<Function*>(self))(values[0], values[1]); }, &visit, 2,
        nullptr};
    detail::run_each_value(db, sql, visitor);
  }
}

// Adds each_value() to the connection; answers SQLite's result code.
int register_each_value(sqlite3* db);

}  // namespace hw
