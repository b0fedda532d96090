// each_value(?1, x[, y[, z]]): a pass of the caller's own over the rows of a
// statement, run inside SQLite's loop. Every row's x (and y, z) is handed, in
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
// Binds the visitor to the statement's ?1 and runs it.
void run_each_value(Database& db, Statement& stmt, EachValueVisitor& visitor);
}  // namespace detail

// `values`, when given, are bound to ?2, ?3 and so on.
template <typename Visit, typename... Values>
void each_value(Database& db, std::string_view sql, Visit&& visit, const Values&... values) {
  using Function = std::remove_reference_t<Visit>;
  Statement stmt = db.prepare(sql);
  int index = 2;
  (stmt.bind(index++, values), ...);
  detail::EachValueVisitor visitor{nullptr, &visit, 0, nullptr};
  if constexpr (std::is_invocable_v<Function&, const ValueRef&>) {
    visitor.call = [](void* self, const ValueRef* v) { (*static_cast<Function*>(self))(v[0]); };
    visitor.count = 1;
  } else if constexpr (std::is_invocable_v<Function&, const ValueRef&, const ValueRef&>) {
    visitor.call = [](void* self, const ValueRef* v) { (*static_cast<Function*>(self))(v[0], v[1]); };
    visitor.count = 2;
  } else {
    visitor.call = [](void* self, const ValueRef* v) { (*static_cast<Function*>(self))(v[0], v[1], v[2]); };
    visitor.count = 3;
  }
  detail::run_each_value(db, stmt, visitor);
}

// Adds each_value() to the connection; answers SQLite's result code.
int register_each_value(sqlite3* db);

}  // namespace hw
