// The restore of a document sent as the call's text (import_json_data).
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/restore.h"
#include "exchange/restore_parts.h"
#include "model/json.h"
#include "model/json_text.h"

namespace hw::exchange {
namespace {

// A document read from its text, a table and a row at a time. Every part of
// the text is read once: the members that are no table to restore are checked
// at once, each table's rows as the restore comes to them.
class DocumentText {
 public:
  explicit DocumentText(std::string_view document) {
    auto members = json_object_members(document, kDocumentDepth);
    if (!members) throw MalformedJsonText();
    for (auto& [key, value] : *members) {
      // A table named twice is read from its last array, as the reader reads it.
      if (auto it = tables_.find(key); it != tables_.end() && !json_value_ok(it->second.text)) throw MalformedJsonText();
      const bool rows_read_later = restored_table(key) && first_json_char(value) == '[';
      tables_[key] = {value, !rows_read_later};
    }
    for (auto& [key, table] : tables_) {
      if (table.read && !json_value_ok(table.text)) throw MalformedJsonText();
    }
  }

  RowsOf rows() {
    return [this](std::string_view key) -> std::optional<TableRows> {
      auto it = tables_.find(key);
      if (it == tables_.end() || it->second.read) return std::nullopt;
      Table& table = it->second;
      size_t count = 0;
      if (!for_each_json_element(table.text, kTableDepth, [&](std::string_view) { ++count; })) {
        throw MalformedJsonText();
      }
      if (count == 0) {
        table.read = true;
        return std::nullopt;
      }
      return TableRows{count, [&table](const std::function<void(const Row&)>& each) {
                         for_each_json_element(table.text, kTableDepth,
                                               [&](std::string_view text) { read_row(text, each); });
                         table.read = true;
                       }};
    };
  }

  // Whether the tables not read yet are JSON text: a restore refused before it
  // came to them is refused for them first, as the reader refuses the whole.
  bool unread_ok() const {
    return std::all_of(tables_.begin(), tables_.end(),
                       [](const auto& entry) { return entry.second.read || json_value_ok(entry.second.text); });
  }

 private:
  struct Table {
    std::string_view text;
    bool read = false;  // checked, or its rows read
  };
  std::map<std::string, Table, std::less<>> tables_;
};

}  // namespace

// The document is read from its text a table and a row at a time: a restore of
// a million rows never holds them beside the text. A document that is no
// object is no backup, and is refused.
Answer import_json_data(CommandContext& ctx, const JsonText& data) {
  const char first = first_json_char(data.text);
  if (first != '{') {
    if (!json_value_ok(data.text)) throw MalformedJsonText();
    return Answer::error(not_a_backup_text(first));
  }
  DocumentText document(data.text);
  try {
    return Answer::json(restore(ctx.db(), document.rows(), stored_rules()));
  } catch (const MalformedJsonText&) {
    throw;
  } catch (...) {
    if (!document.unread_ok()) throw MalformedJsonText();
    throw;
  }
}

}  // namespace hw::exchange
