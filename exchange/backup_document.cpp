#include "exchange/backup_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/json.h"
#include "model/records.h"

namespace hw::exchange {
namespace {

constexpr size_t kChunk = 1 << 16;

ReadKind read_kind(ColumnType type) {
  switch (type) {
    // A 32-bit column or a flag is written as it is stored too: a value stored
    // out of its range never fails the export or a backup.
    case ColumnType::Integer:
    case ColumnType::Int32:
    case ColumnType::Flag: return ReadKind::Int;
    case ColumnType::Real: return ReadKind::Real;
    case ColumnType::Text: return ReadKind::Text;
  }
  return ReadKind::Text;
}

}  // namespace

// Each stored table's columns that the backups carry, in the record's order.
std::vector<Table> document_tables(const std::vector<TableInfo>& stored) {
  std::vector<Table> tables;
  for (const TableInfo& info : stored) {
    Table table{info.name, {}};
    for (const ColumnInfo& column : info.columns) {
      if (column.in_backups) table.columns.push_back({column.name, read_kind(column.type), column.key});
    }
    tables.push_back(std::move(table));
  }
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.name < b.name; });
  return tables;
}

namespace {

// One cell as read, before it is written in its key's place.
struct Cell {
  enum { Null, Integer, Float, String } kind = Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;
};

void read_cell(const Statement& stmt, int index, ReadKind kind, Cell& cell) {
  if (stmt.is_null(index)) {
    cell.kind = Cell::Null;
    return;
  }
  switch (kind) {
    case ReadKind::Int:
      cell.kind = Cell::Integer;
      cell.integer = stmt.get_i64(index);
      break;
    case ReadKind::Real:
      cell.kind = Cell::Float;
      cell.real = stmt.get_f64(index);
      break;
    case ReadKind::Text:
      cell.kind = Cell::String;
      cell.text = stmt.get_text(index);
      break;
  }
}

// The largest magnitude up to which every integer is a double of its own.
constexpr int64_t kExactInDouble = int64_t{1} << 53;

void append_cell(std::string& out, const Cell& cell, bool script_numbers) {
  switch (cell.kind) {
    case Cell::Null: out += "null"; break;
    case Cell::Integer: {
      if (script_numbers && (cell.integer > kExactInDouble || cell.integer < -kExactInDouble)) {
        out += format_script_number(static_cast<double>(cell.integer));
        break;
      }
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
      out.append(digits, end);
      break;
    }
    case Cell::Float:
      if (!std::isfinite(cell.real)) out += "null";
      else out += script_numbers ? format_script_number(cell.real) : format_float(cell.real);
      break;
    case Cell::String: append_json_string(out, cell.text); break;
  }
}

// The text between the parts of the document, for each layout.
struct Punctuation {
  std::string_view open_table;   // before the first table's key
  std::string_view table_sep;    // between tables
  std::string_view after_key;    // between a key and its value
  std::string_view open_row;     // before the first row's "{"
  std::string_view row_sep;      // between rows
  std::string_view open_cell;    // before a row's first key
  std::string_view cell_sep;     // between a row's members
  std::string_view close_row;    // before a row's "}"
  std::string_view close_rows;   // before a non-empty table's "]"
  std::string_view close_tables; // before the document's "}"
};

constexpr Punctuation kCompact{"", ",", ":", "", ",", "", ",", "", "", ""};
constexpr Punctuation kPretty{"\n  ", ",\n  ", ": ", "\n    ", ",\n    ", "\n      ", ",\n      ", "\n    ", "\n  ", "\n"};

}  // namespace

const std::vector<Table>& backup_tables() {
  static const std::vector<Table> tables = document_tables(stored_tables());
  return tables;
}

void write_backup_document(Database& db, Layout layout, std::string& out,
                           const std::function<void(std::string&)>& drain) {
  write_backup_document(db, layout, out, drain, backup_tables());
}

void write_backup_document(Database& db, Layout layout, std::string& out,
                           const std::function<void(std::string&)>& drain, const std::vector<Table>& tables) {
  const Punctuation& p = layout == Layout::Compact ? kCompact : kPretty;
  const bool script_numbers = layout == Layout::PageExport;
  auto maybe_drain = [&] {
    if (drain && out.size() >= kChunk) drain(out);
  };
  std::vector<Cell> cells;
  out += '{';
  bool first_table = true;
  for (const Table& table : tables) {
    out += first_table ? p.open_table : p.table_sep;
    first_table = false;
    append_json_string(out, table.name);
    out += p.after_key;

    std::string select = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) {
      select += (i > 0 ? ", " : "");
      select += table.columns[i].name;
    }
    select += " FROM ";
    select += table.name;
    Statement stmt = db.prepare(select);

    // Each row's members in byte order of their keys; the cells are read in
    // column order first, so a row's first bad value is the one reported.
    std::vector<size_t> order(table.columns.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return table.columns[a].key < table.columns[b].key; });
    cells.resize(table.columns.size());

    out += '[';
    bool first_row = true;
    while (stmt.step()) {
      for (size_t i = 0; i < table.columns.size(); ++i) {
        read_cell(stmt, static_cast<int>(i), table.columns[i].kind, cells[i]);
      }
      out += first_row ? p.open_row : p.row_sep;
      first_row = false;
      out += '{';
      bool first_cell = true;
      for (size_t i : order) {
        out += first_cell ? p.open_cell : p.cell_sep;
        first_cell = false;
        append_json_string(out, table.columns[i].key);
        out += p.after_key;
        append_cell(out, cells[i], script_numbers);
      }
      out += p.close_row;
      out += '}';
      maybe_drain();
    }
    if (!first_row) out += p.close_rows;
    out += ']';
  }
  out += p.close_tables;
  out += '}';
}

}  // namespace hw::exchange
