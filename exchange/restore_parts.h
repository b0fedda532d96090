// What the restore's files share: a document's row as the restore reads it,
// the rows of one table handed out one after the other, and the restore of
// those rows by the stored tables' rules. Private to exchange/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/json.h"
#include "sqlite/database.h"

namespace hw::exchange {

// ---- A document's row, as the restore reads it (restore_rows.cpp) ----

// One value of a row object: its kind as the reader reads it, and the value.
struct Cell {
  enum { Null, Boolean, Integer, Unsigned, Float, BigInteger, Text, Other } kind = Other;
  bool flag = false;
  int64_t integer = 0;
  uint64_t unsigned_integer = 0;
  double number = 0;
  std::string_view text;  // a text's value, or a big integer's digits

  bool is_boolean() const { return kind == Boolean; }
  template <typename T>
  T get() const {
    static_assert(std::is_same_v<T, bool>);
    return flag;
  }
};

// A row object's members in order, viewing the text or the value they were read
// from; none for a row that is no object.
using Row = std::vector<std::pair<std::string_view, Cell>>;

// The member `key` of an object built as a whole; none for a value that is no object.
const Json* find(const Json& row, std::string_view key);

// A key given twice counts with its last value, as the reader reads it.
const Cell* find(const Row& row, std::string_view key);
std::optional<int64_t> as_integer(const Cell* value);
std::optional<double> as_number(const Cell* value);
const std::string_view* as_text(const Cell* value);

// A row of a document built as a whole.
Row row_of(const Json& value);

bool is_json_space(char c);

// Reads the row object at `i` into `row` where it holds only what backups hold
// (keys and texts without escapes, numbers, true, false, null); `i` ends past
// its closing brace. False for anything else, which the reader then reads.
bool quick_object(std::string_view t, size_t& i, Row& row);

// One row of a document's text, as the reader reads it.
void read_row(std::string_view text, const std::function<void(const Row&)>& each);

// "This file is not a backup: it holds a list, not an object of tables", for
// a document whose first character is `first`.
std::string not_a_backup_text(char first);

// Where the document stands in the arguments: the arguments' object holds it,
// and it holds the tables' arrays, which hold the rows.
inline constexpr int kDocumentDepth = 2;
inline constexpr int kTableDepth = 3;

// ---- The rows of a table, and their restore (restore.cpp) ----

// The rows of one table of a document, handed out one after the other: a
// document is read a row at a time, never held whole beside its rows.
struct TableRows {
  size_t count = 0;
  std::function<void(const std::function<void(const Row&)>&)> for_each;
};
// The rows of the document's table under `key`; none when it holds no array
// there, or an empty one.
using RowsOf = std::function<std::optional<TableRows>(std::string_view key)>;

// The rows of a document built as a whole (restore_rows.cpp).
RowsOf rows_of_value(const Json& data);

// How the restore stores the rows of one table.
struct Rule;

// Whether the restore reads the rows of a document's member `key`.
bool restored_table(std::string_view key);

// The rules of the stored tables, as the commands restore them.
const std::vector<Rule>& stored_rules();

// One transaction: a refused row of the first five tables, a required
// reference to a row the document does not hold, two rows of one table with
// the same id, or a value the commands refuse to store undo everything and
// throw; rows left out (a required value missing, or a row of the later tables
// that the database refuses) are counted.
// A row's id only tells which new row later references mean. Answers the
// counts' JSON text.
std::string restore(Database& db, const RowsOf& rows_of, const std::vector<Rule>& rules);

}  // namespace hw::exchange
