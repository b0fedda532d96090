#include "sqlite/each_value.h"

#include <sqlite3.h>

namespace hw {
namespace {

// The pointer type under which the visitor is bound; SQLite hands the pointer
// back only to a caller that names the same type.
constexpr const char* kVisitorType = "hourwick each_value visitor";

ValueRef::Type type_of(int type) {
  switch (type) {
    case SQLITE_INTEGER: return ValueRef::Type::Integer;
    case SQLITE_FLOAT: return ValueRef::Type::Float;
    case SQLITE_TEXT: return ValueRef::Type::Text;
    case SQLITE_BLOB: return ValueRef::Type::Blob;
    default: return ValueRef::Type::Null;
  }
}

ValueRef value_ref(sqlite3_value* argument) {
  ValueRef value{type_of(sqlite3_value_type(argument)), {}};
  if (value.type == ValueRef::Type::Integer) value.integer = sqlite3_value_int64(argument);
  if (value.type == ValueRef::Type::Text || value.type == ValueRef::Type::Blob) {
    // The bytes as stored (a text is not copied or converted in a UTF-8 database).
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argument));
    const int length = sqlite3_value_bytes(argument);
    if (bytes != nullptr) value.bytes = std::string_view(bytes, static_cast<size_t>(length));
  }
  return value;
}

constexpr int kMostValues = 3;

void each_value_step(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // The visitor is looked up on the first row and kept in the aggregate's own
  // memory for the rows after it.
  auto** kept = static_cast<detail::EachValueVisitor**>(sqlite3_aggregate_context(context, sizeof(void*)));
  if (kept == nullptr) {
    sqlite3_result_error_nomem(context);
    return;
  }
  if (*kept == nullptr) *kept = static_cast<detail::EachValueVisitor*>(sqlite3_value_pointer(argv[0], kVisitorType));
  detail::EachValueVisitor* visitor = *kept;
  if (visitor == nullptr) {
    sqlite3_result_error(context, "each_value() takes the visitor bound to its first argument", -1);
    return;
  }
  if (argc - 1 != visitor->count) {
    sqlite3_result_error(context, "each_value() takes as many values as its visitor", -1);
    return;
  }
  ValueRef values[kMostValues];
  for (int i = 0; i < visitor->count; ++i) values[i] = value_ref(argv[i + 1]);
  try {
    visitor->call(visitor->self, values);
  } catch (...) {
    visitor->failure = std::current_exception();
    sqlite3_result_error(context, "each_value() was stopped", -1);
  }
}

void each_value_final(sqlite3_context* context) { sqlite3_result_null(context); }

}  // namespace

namespace detail {

void run_each_value(Database& db, Statement& stmt, EachValueVisitor& visitor) {
  if (const int rc = sqlite3_bind_pointer(stmt.handle(), 1, &visitor, kVisitorType, nullptr); rc != SQLITE_OK) {
    throw DbError(db_error_text(db.handle(), rc));
  }
  try {
    while (stmt.step()) {
    }
  } catch (const DbError&) {
    if (visitor.failure) std::rethrow_exception(visitor.failure);
    throw;
  }
}

}  // namespace detail

int register_each_value(sqlite3* db) {
  // An aggregate, so that the whole pass runs inside the statement; callable
  // only from a statement's own text, never from a view, trigger or schema.
  for (int values = 1; values <= kMostValues; ++values) {
    const int rc = sqlite3_create_function_v2(db, "each_value", 1 + values, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                              nullptr, each_value_step, each_value_final, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace hw
