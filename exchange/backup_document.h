// The backup document: every row of the 21 tables as one JSON object, one
// array per table, keys in byte order at both levels. It is the format of the
// export, of the backup files and of the restore.
//
// The writer never holds the document as a tree: it emits the text while it
// steps through the rows, so what it keeps is one chunk of text at a time (or,
// without a drain, the whole text and nothing else).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/stored_table.h"
#include "sqlite/database.h"

namespace hw::exchange {

// How a column's stored value is read. A stored NULL is written as null
// whatever the kind; any other value of the wrong class fails the document.
enum class ReadKind {
  Int,    // INTEGER of any width, written as an integer
  Real,   // REAL, or INTEGER written as a float (50 -> 50.0)
  Text,   // TEXT that is valid UTF-8
};

struct Column {
  std::string_view name;  // as selected; its position in the table's list is the index in failure texts
  ReadKind kind;
  std::string_view key;  // the row object's key: the name, but "source_type" for calendar_sources.type
};

struct Table {
  std::string_view name;
  std::vector<Column> columns;  // in the order they are selected
};

// The 21 tables in byte order of their names, which is the order of the
// document's keys: document_tables(stored_tables()).
const std::vector<Table>& backup_tables();

// The document's tables made from the stored tables' descriptions (model/):
// every column the backups carry, read by the kind its type gives, under its
// record's key; in byte order of the tables' names.
std::vector<Table> document_tables(const std::vector<TableInfo>& stored);

enum class Layout {
  Compact,  // no white space
  Pretty,   // two-space indent, one member per line, ": ", "[]" when empty, no final line break
  // Pretty, with every number as the page's JavaScript writes the number it
  // reads from the compact document (JSON.stringify(document, null, 2)): 50.0
  // is "50", 1e21 "1e+21", an integer beyond 2^53 the nearest double's digits.
  PageExport,
};

// Writes the whole document of `db` into `out`. When `drain` is given it is
// called whenever `out` holds a chunk's worth of text, and must take it away
// (write it and clear `out`); the rest is left in `out` at the end. Throws
// DbError with the database's text on the first failure (a statement, or a
// stored value its column's kind refuses); what was written before stays written.
void write_backup_document(Database& db, Layout layout, std::string& out,
                           const std::function<void(std::string&)>& drain = {});
// The same, of the given tables in place of backup_tables().
void write_backup_document(Database& db, Layout layout, std::string& out,
                           const std::function<void(std::string&)>& drain, const std::vector<Table>& tables);

}  // namespace hw::exchange
