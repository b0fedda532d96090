#include "exchange/backup_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/json.h"

namespace hw::exchange {
namespace {

constexpr size_t kChunk = 1 << 16;

Column col(std::string_view name, ReadKind kind) { return {name, kind, name}; }

std::vector<Table> make_tables() {
  using enum ReadKind;
  std::vector<Table> tables = {
      {"clients",
       {col("id", Int), col("name", Text), col("email", Text), col("address", Text), col("company", Text),
        col("phone", Text), col("tax_id", Text), col("payment_terms", Text), col("notes", Text),
        col("currency", Text)}},
      {"projects",
       {col("id", Int), col("client_id", Int), col("name", Text), col("hourly_rate", Real), col("color", Text),
        col("archived", Int32), col("budget_hours", Real), col("budget_amount", Real), col("rounding_override", Int32),
        col("notes", Text), col("currency", Text)}},
      {"tasks",
       {col("id", Int), col("project_id", Int), col("name", Text), col("estimated_hours", Real),
        col("hourly_rate", Real)}},
      {"time_entries",
       {col("id", Int), col("project_id", Int), col("task_id", Int), col("description", Text),
        col("start_time", Text), col("end_time", Text), col("duration", Int), col("billable", Int)}},
      {"tags", {col("id", Int), col("name", Text), col("color", Text)}},
      {"entry_tags", {col("entry_id", Int), col("tag_id", Int)}},
      {"invoices",
       {col("id", Int), col("client_id", Int), col("invoice_number", Text), col("date", Text), col("due_date", Text),
        col("subtotal", Real), col("tax_rate", Real), col("tax_amount", Real), col("discount", Real),
        col("total", Real), col("notes", Text), col("status", Text), col("template_id", Text)}},
      {"invoice_items",
       {col("id", Int), col("invoice_id", Int), col("description", Text), col("quantity", Real), col("rate", Real),
        col("amount", Real), col("time_entry_id", Int)}},
      {"tracked_apps",
       {col("id", Int), col("project_id", Int), col("exe_name", Text), col("exe_path", Text),
        col("display_name", Text)}},
      {"favorites",
       {col("id", Int), col("project_id", Int), col("task_id", Int), col("description", Text),
        col("sort_order", Int32)}},
      {"recurring_entries",
       {col("id", Int), col("project_id", Int), col("task_id", Int), col("description", Text), col("duration", Int),
        col("recurrence_rule", Text), col("time_of_day", Text), col("mode", Text), col("enabled", Int32),
        col("last_triggered", Text)}},
      {"expenses",
       {col("id", Int), col("project_id", Int), col("client_id", Int), col("category", Text),
        col("description", Text), col("amount", Real), col("date", Text), col("receipt_path", Text),
        col("invoiced", Int32)}},
      {"timeline_events",
       {col("id", Int), col("project_id", Int), col("exe_name", Text), col("exe_path", Text),
        col("window_title", Text), col("started_at", Text), col("ended_at", Text), col("duration", Int)}},
      {"calendar_sources",
       {col("id", Int), col("name", Text), {"type", Text, "source_type"}, col("url", Text), col("last_synced", Text),
        col("sync_interval", Int32), col("enabled", Int32)}},
      {"calendar_events",
       {col("id", Int), col("source_id", Int), col("uid", Text), col("summary", Text), col("start_time", Text),
        col("end_time", Text), col("duration", Int), col("location", Text)}},
      {"timesheet_locks", {col("id", Int), col("week_start", Text), col("status", Text), col("locked_at", Text)}},
      {"entry_templates",
       {col("id", Int), col("name", Text), col("project_id", Int), col("task_id", Int), col("description", Text),
        col("duration", Int), col("billable", Int32)}},
      {"timesheet_rows",
       {col("id", Int), col("week_start", Text), col("project_id", Int), col("task_id", Int),
        col("sort_order", Int32)}},
      {"invoice_payments",
       {col("id", Int), col("invoice_id", Int), col("amount", Real), col("date", Text), col("method", Text),
        col("notes", Text), col("created_at", Text)}},
      {"recurring_invoices",
       {col("id", Int), col("client_id", Int), col("template_id", Text), col("line_items_json", Text),
        col("tax_rate", Real), col("discount", Real), col("notes", Text), col("recurrence_rule", Text),
        col("next_due_date", Text), col("enabled", Int32), col("created_at", Text)}},
      {"settings", {col("key", Text), col("value", Text)}},
  };
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.name < b.name; });
  return tables;
}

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
    case ReadKind::Int32:
      cell.kind = Cell::Integer;
      cell.integer = stmt.get_i32(index);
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

void append_cell(std::string& out, const Cell& cell) {
  switch (cell.kind) {
    case Cell::Null: out += "null"; break;
    case Cell::Integer: {
      char digits[24];
      auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
      out.append(digits, end);
      break;
    }
    case Cell::Float: out += std::isfinite(cell.real) ? format_float(cell.real) : "null"; break;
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
  static const std::vector<Table> tables = make_tables();
  return tables;
}

void write_backup_document(Database& db, Layout layout, std::string& out,
                           const std::function<void(std::string&)>& drain) {
  const Punctuation& p = layout == Layout::Pretty ? kPretty : kCompact;
  auto maybe_drain = [&] {
    if (drain && out.size() >= kChunk) drain(out);
  };
  std::vector<Cell> cells;
  out += '{';
  bool first_table = true;
  for (const Table& table : backup_tables()) {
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
        append_cell(out, cells[i]);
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
