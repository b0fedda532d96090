// The database layer: the one SQLite connection, its statements and the
// transaction guard. It stands at the bottom of the house and includes nothing
// of ours but sqlite/; model/ (records), core/ and every subsystem stand on it.
//
// House notes:
// - Every failure is thrown as DbError, whose what() is the text a command
//   answers unchanged: SQLite's own message, or one of the fixed texts for rows
//   that are missing or do not fit the value read from them (the readers below).
// - One idiom runs a statement: db.execute(sql, values...) for a statement run
//   once, stmt.execute(values...) for a prepared one run again and again (after
//   binding by name, stmt.execute() with no values). stmt.step() is for reading
//   rows: `while (stmt.step()) ...`.
// - Parameters are numbered (?1, ?2: bind_all binds them in order and checks
//   their count) or named (:key: bind(":key", value), as model/'s record
//   binder does with the field keys).
// - Every command that writes more than one statement, or reads before it
//   writes, runs under one Transaction. It begins IMMEDIATE: the write lock is
//   taken at BEGIN, so while another connection writes, the busy timeout (5 s)
//   is waited out there instead of failing at once with "database is locked"
//   when a read lock would have to be upgraded. It rolls back unless committed,
//   also after a failed COMMIT.
// - A day is the user's local calendar day. Every statement that filters,
//   groups or keys rows by the day of a stored time reads that day with
//   local_date(column) (sqlite/local_date.h), never with date(column): the
//   entry lists and their counts, the timesheet, the week of the lock rule,
//   reports, timeline and calendar events, invoice and expense date ranges.
//   Every connection that Database::open makes has the function. date() stays
//   right for what is a date already (a day the user picked, a due date) and
//   for the date arithmetic on a day (date(d, '+7 days'), 'weekday 0').
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Error code {code}: {description}" for a failure that carries no message.
std::string sqlite_code_text(int extended_code);

// The display text of the connection's last failure with result code `rc`.
std::string db_error_text(sqlite3* db, int rc);

// "Invalid column type {class} at index: {index}, name: {column}" and its kin.
std::string invalid_column_type_text(int sqlite_type, int index, std::string_view name);
std::string integer_out_of_range_text(int64_t value, int index);
std::string query_returned_no_rows_text();
// "Refused to store {name}: infinity is not a finite number": a float that is
// infinite or NaN is never bound (Statement::bind).
std::string non_finite_number_text(std::string_view name, double value);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  // The name of parameter `index` (":key", "?1"), empty for a bare "?".
  std::string parameter_name(int index) const;

  // Parameters are numbered from 1, as in SQLite.
  void bind_null(int index);
  void bind(int index, int64_t value);
  void bind(int index, int32_t value) { bind(index, static_cast<int64_t>(value)); }
  void bind(int index, bool value) { bind(index, static_cast<int64_t>(value ? 1 : 0)); }
  void bind(int index, double value);  // an infinity or NaN throws (non_finite_number_text)
  void bind(int index, std::string_view value);
  void bind(int index, const std::string& value) { bind(index, std::string_view(value)); }
  void bind(int index, const char* value) { bind(index, std::string_view(value)); }
  void bind(int index, std::nullopt_t) { bind_null(index); }
  template <typename T>
  void bind(int index, const std::optional<T>& value) {
    if (value) bind(index, *value);
    else bind_null(index);
  }
  // Binds the parameter named `name` (":key"); throws when the statement has none of that name.
  template <typename T>
  void bind(std::string_view name, const T& value) {
    bind(named_index(name), value);
  }

  // Binds all values in order and checks that the statement takes exactly that many.
  template <typename... Values>
  void bind_all(const Values&... values) {
    check_parameter_count(static_cast<int>(sizeof...(values)));
    int index = 1;
    (bind(index++, values), ...);
  }

  // Runs the statement to its end and makes it ready to run again; answers the
  // number of rows changed. With values, they are bound first as by bind_all;
  // without, what was bound stays bound.
  template <typename... Values>
  int64_t execute(const Values&... values) {
    if constexpr (sizeof...(values) > 0) bind_all(values...);
    return run_to_end();
  }

  // One step of reading: true when a row is ready, false when the statement is done.
  bool step();
  // Makes the statement ready to run again and clears its bindings.
  void reset();

  int column_count() const;
  std::string column_name(int index) const;
  int column_type(int index) const;  // SQLITE_INTEGER, SQLITE_FLOAT, ...
  bool is_null(int index) const;

  // Typed column readers; each throws the fixed texts when the value does not fit.
  int64_t get_i64(int index) const;
  int32_t get_i32(int index) const;
  double get_f64(int index) const;
  bool get_bool(int index) const;
  std::string get_text(int index) const;
  // The bytes of a TEXT value as stored, valid until the next step; nothing for another class.
  std::optional<std::string_view> text_view(int index) const;
  template <typename T>
  T get(int index) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  void check(int rc) const;
  void check_parameter_count(int given) const;
  int named_index(std::string_view name) const;
  int64_t run_to_end();
  [[noreturn]] void throw_invalid_type(int index) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

template <> inline int64_t Statement::get<int64_t>(int i) const { return get_i64(i); }
template <> inline int32_t Statement::get<int32_t>(int i) const { return get_i32(i); }
template <> inline double Statement::get<double>(int i) const { return get_f64(i); }
template <> inline bool Statement::get<bool>(int i) const { return get_bool(i); }
template <> inline std::string Statement::get<std::string>(int i) const { return get_text(i); }
template <> inline std::optional<int64_t> Statement::get<std::optional<int64_t>>(int i) const {
  return is_null(i) ? std::nullopt : std::optional(get_i64(i));
}
template <> inline std::optional<int32_t> Statement::get<std::optional<int32_t>>(int i) const {
  return is_null(i) ? std::nullopt : std::optional(get_i32(i));
}
template <> inline std::optional<double> Statement::get<std::optional<double>>(int i) const {
  return is_null(i) ? std::nullopt : std::optional(get_f64(i));
}
template <> inline std::optional<std::string> Statement::get<std::optional<std::string>>(int i) const {
  return is_null(i) ? std::nullopt : std::optional(get_text(i));
}

class Database {
 public:
  // Opens read-write, created when missing, URI names allowed, no connection
  // mutex, extended result codes, a 5000 ms busy timeout, foreign keys on and
  // the functions local_date() and each_value() (sqlite/each_value.h).
  static Database open(const std::string& path);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  ~Database();

  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }

  // Runs one statement with these parameters; answers the number of rows changed.
  template <typename... Values>
  int64_t execute(std::string_view sql, const Values&... values) {
    Statement stmt = prepare(sql);
    stmt.bind_all(values...);
    return stmt.execute();
  }

  // The first column of the one row a statement must give ("Query returned no rows").
  template <typename T, typename... Values>
  T query_value(std::string_view sql, const Values&... values) {
    Statement stmt = prepare(sql);
    stmt.bind_all(values...);
    if (!stmt.step()) throw DbError(query_returned_no_rows_text());
    return stmt.get<T>(0);
  }

  int64_t last_insert_rowid() const;
  int64_t changes() const;
  bool in_transaction() const;
  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless committed.
// A COMMIT that fails is followed by ROLLBACK, so the connection never stays
// inside a transaction, and the COMMIT's own text is thrown.
class Transaction {
 public:
  explicit Transaction(Database& db);
  Transaction(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace hw
