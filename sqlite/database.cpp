#include "sqlite/database.h"

#include <sqlite3.h>

#include "sqlite/each_value.h"
#include "sqlite/local_date.h"
#include "sqlite/stored_time.h"
#include "text/utf8.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace hw {
namespace {

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

const char* code_description(int code) {
  switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE: return "A UNIQUE constraint failed";
    case SQLITE_CONSTRAINT_FOREIGNKEY: return "A foreign key constraint failed";
    case SQLITE_CONSTRAINT_NOTNULL: return "A NOT NULL constraint failed";
    case SQLITE_CONSTRAINT_PRIMARYKEY: return "A PRIMARY KEY constraint failed";
    case SQLITE_CONSTRAINT_CHECK: return "A CHECK constraint failed";
    case SQLITE_BUSY_SNAPSHOT: return "Another database connection has already written to the database";
    case SQLITE_READONLY_DBMOVED: return "The database file has been moved since it was opened";
    default: break;
  }
  switch (code & 0xff) {
    case SQLITE_INTERNAL: return "Internal logic error in SQLite";
    case SQLITE_PERM: return "Access permission denied";
    case SQLITE_ABORT: return "Callback routine requested an abort";
    case SQLITE_BUSY: return "The database file is locked";
    case SQLITE_LOCKED: return "A table in the database is locked";
    case SQLITE_NOMEM: return "A malloc() failed";
    case SQLITE_READONLY: return "Attempt to write a readonly database";
    case SQLITE_INTERRUPT: return "Operation terminated by sqlite3_interrupt()";
    case SQLITE_IOERR: return "Some kind of disk I/O error occurred";
    case SQLITE_CORRUPT: return "The database disk image is malformed";
    case SQLITE_NOTFOUND: return "Unknown opcode in sqlite3_file_control()";
    case SQLITE_FULL: return "Insertion failed because database is full";
    case SQLITE_CANTOPEN: return "Unable to open the database file";
    case SQLITE_PROTOCOL: return "Database lock protocol error";
    case SQLITE_EMPTY: return "Database is empty";
    case SQLITE_SCHEMA: return "The database schema changed";
    case SQLITE_TOOBIG: return "String or BLOB exceeds size limit";
    case SQLITE_CONSTRAINT: return "Abort due to constraint violation";
    case SQLITE_MISMATCH: return "Data type mismatch";
    case SQLITE_MISUSE: return "Library used incorrectly";
    case SQLITE_NOLFS: return "Uses OS features not supported on host";
    case SQLITE_AUTH: return "Authorization denied";
    case SQLITE_FORMAT: return "Auxiliary database format error";
    case SQLITE_RANGE: return "2nd parameter to sqlite3_bind out of range";
    case SQLITE_NOTADB: return "File opened that is not a database file";
    case SQLITE_NOTICE: return "Notifications from sqlite3_log()";
    case SQLITE_WARNING: return "Warnings from sqlite3_log()";
    case SQLITE_ROW: return "sqlite3_step() has another row ready";
    case SQLITE_DONE: return "sqlite3_step() has finished executing";
    default: return "Unknown error code";
  }
}

// Reads go through a memory map of the file instead of a copy per page into
// SQLite's page cache: a scan of every entry takes less than half the time.
// The mapped pages are the system's file cache, shared and given back under
// memory pressure; the map covers at most a quarter of the machine's memory
// and at most 1 GiB, and a file larger than that is read as before past it.
// The page cache stays at SQLite's 2 MiB: once reads are mapped a larger one
// gains nothing, and sorts that spill (GROUP BY, ORDER BY without LIMIT) grow
// slower with it.
int64_t mapped_read_limit() {
  constexpr int64_t kMostMapped = int64_t{1} << 30;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return std::min(kMostMapped, static_cast<int64_t>(pages) * page_size / 4);
}

}  // namespace

std::string sqlite_code_text(int extended_code) {
  return "Error code " + std::to_string(extended_code) + ": " + code_description(extended_code);
}

std::string db_error_text(sqlite3* db, int rc) {
  if (db != nullptr) {
    const char* message = sqlite3_errmsg(db);
    if (message != nullptr && *message != '\0') return message;
    rc = sqlite3_extended_errcode(db);
  }
  return sqlite_code_text(rc);
}

std::string invalid_column_type_text(int sqlite_type, int index, std::string_view name) {
  return "Invalid column type " + std::string(storage_class_name(sqlite_type)) +
         " at index: " + std::to_string(index) + ", name: " + std::string(name);
}

std::string integer_out_of_range_text(int64_t value, int index) {
  return "Integer " + std::to_string(value) + " out of range at index " + std::to_string(index);
}

std::string non_finite_number_text(std::string_view name, double value) {
  const char* shown = std::isnan(value) ? "NaN" : value > 0 ? "infinity" : "-infinity";
  return "Refused to store " + std::string(name) + ": " + shown + " is not a finite number";
}

std::string query_returned_no_rows_text() { return "Query returned no rows"; }

// ---- Statement ----

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db), stmt_(nullptr) {
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db_error_text(db, rc);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DbError(text);
  }
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement::~Statement() {
  if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) throw DbError(db_error_text(db_, rc));
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

std::string Statement::parameter_name(int index) const {
  const char* name = sqlite3_bind_parameter_name(stmt_, index);
  return name != nullptr ? name : "";
}

int Statement::named_index(std::string_view name) const {
  const std::string text(name);
  const int index = sqlite3_bind_parameter_index(stmt_, text.c_str());
  if (index == 0) throw std::logic_error("the statement has no parameter " + text + ": " + sqlite3_sql(stmt_));
  return index;
}

void Statement::check_parameter_count(int given) const {
  const int needed = parameter_count();
  if (given != needed) {
    throw DbError("Wrong number of parameters passed to query. Got " + std::to_string(given) + ", needed " +
                  std::to_string(needed));
  }
}

void Statement::bind_null(int index) { check(sqlite3_bind_null(stmt_, index)); }
void Statement::bind(int index, int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
// SQLite would keep an infinity and turn NaN into NULL; neither is a number a
// reader can use, so neither is stored.
void Statement::bind(int index, double value) {
  if (!std::isfinite(value)) {
    std::string name = parameter_name(index);
    if (name.empty() || name[0] == '?') name = "parameter " + std::to_string(index);
    else name.erase(0, 1);
    throw DbError(non_finite_number_text(name, value));
  }
  check(sqlite3_bind_double(stmt_, index, value));
}
void Statement::bind(int index, std::string_view value) {
  check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(db_error_text(db_, rc));
}

int64_t Statement::run_to_end() {
  try {
    while (step()) {
    }
  } catch (const DbError&) {
    sqlite3_reset(stmt_);
    throw;
  }
  sqlite3_reset(stmt_);
  return sqlite3_changes64(db_);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name != nullptr ? name : "";
}

int Statement::column_type(int index) const { return sqlite3_column_type(stmt_, index); }
bool Statement::is_null(int index) const { return column_type(index) == SQLITE_NULL; }

void Statement::throw_invalid_type(int index) const {
  throw DbError(invalid_column_type_text(column_type(index), index, column_name(index)));
}

int64_t Statement::get_i64(int index) const {
  if (column_type(index) != SQLITE_INTEGER) throw_invalid_type(index);
  return sqlite3_column_int64(stmt_, index);
}

int32_t Statement::get_i32(int index) const {
  const int64_t value = get_i64(index);
  if (value < INT32_MIN || value > INT32_MAX) throw DbError(integer_out_of_range_text(value, index));
  return static_cast<int32_t>(value);
}

double Statement::get_f64(int index) const {
  const int type = column_type(index);
  if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, index);
  if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, index));
  throw_invalid_type(index);
}

bool Statement::get_bool(int index) const { return get_i32(index) != 0; }

std::string Statement::get_text(int index) const {
  if (column_type(index) != SQLITE_TEXT) throw_invalid_type(index);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  std::string value(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
  if (auto fault = utf8_error(value)) {
    throw DbError("Conversion error from type Text at index: " + std::to_string(index) + ", " + *fault);
  }
  return value;
}

std::optional<std::string_view> Statement::text_view(int index) const {
  if (column_type(index) != SQLITE_TEXT) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return std::string_view(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

// ---- Database ----

Database Database::open(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw DbError("path contains a NUL byte");
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db != nullptr ? db_error_text(db, rc) : sqlite_code_text(rc);
    sqlite3_close(db);
    throw DbError(text);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  Database database(db);
  if (const int added = register_local_date(db); added != SQLITE_OK) throw DbError(db_error_text(db, added));
  if (const int added = register_instant_of(db); added != SQLITE_OK) throw DbError(db_error_text(db, added));
  if (const int added = register_each_value(db); added != SQLITE_OK) throw DbError(db_error_text(db, added));
  database.exec("PRAGMA foreign_keys = ON");
  database.exec("PRAGMA mmap_size = " + std::to_string(mapped_read_limit()));
  return database;
}

Database::Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

Database::~Database() {
  if (db_ != nullptr) sqlite3_close(db_);
}

void Database::exec(std::string_view sql) {
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw DbError(db_error_text(db_, rc));
}

int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int64_t Database::changes() const { return sqlite3_changes64(db_); }
bool Database::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_ && db_.in_transaction()) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  done_ = true;
  try {
    db_.exec("COMMIT");
  } catch (const DbError&) {
    if (db_.in_transaction()) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace hw
