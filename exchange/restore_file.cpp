// The restore wizard's backup file, chosen in an open dialog: its members'
// kinds, and the restore of the ticked ones, read straight from the file's text.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "exchange/restore.h"
#include "exchange/restore_parts.h"
#include "model/json.h"
#include "model/json_text.h"
#include "model/page_json.h"
#include "text/read_file.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

// The text of a backup file as the page reads a chosen file: only a file the
// user chose in an open dialog during this run; bytes that are not UTF-8
// become U+FFFD as the bridge replaces them. Throws the refusal or the
// operating system's error text.
std::string chosen_file_text(CommandContext& ctx, const std::string& path) {
  if (auto refused = ctx.windows.check_read_path(path)) throw std::runtime_error(*refused);
  ReadResult read = read_whole_file(path);
  if (read.index() == 1) throw std::runtime_error(std::get<1>(read));
  std::string& bytes = std::get<0>(read);
  return utf8_error(bytes) ? valid_utf8(bytes) : std::move(bytes);
}

// The members of a backup file's document as the page reads them; throws the
// reader's error text when the page could not read it as JSON.
std::vector<PageMember> members_of(std::string_view text) {
  auto members = page_document_members(text);
  if (!members) {
    parse_json(text);  // says what is wrong
    throw std::runtime_error("The file is not JSON text");
  }
  return std::move(*members);
}

}  // namespace

Answer read_backup_kinds(CommandContext& ctx, const std::string& path) {
  const std::string text = chosen_file_text(ctx, path);
  JsonWriter out;
  out.begin_array();
  for (const PageMember& member : members_of(text)) {
    if (!member.elements || *member.elements == 0) continue;
    out.begin_object();
    out.key("key").string(member.key);
    out.key("count").integer(static_cast<int64_t>(*member.elements));
    out.end_object();
  }
  out.end_array();
  return Answer::json(out.take());
}

namespace {

// The ticked members of the document, each once, in the order ticked; a key
// the document does not hold is passed over.
std::vector<const PageMember*> ticked_members(const std::vector<PageMember>& members, const std::vector<Json>& keys) {
  std::vector<const PageMember*> ticked;
  std::set<std::string_view> taken;
  for (const Json& key : keys) {
    if (!key.is_string() || !taken.insert(key.get_ref<const std::string&>()).second) continue;
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const PageMember& m) { return m.key == key.get_ref<const std::string&>(); });
    if (member != members.end()) ticked.push_back(&*member);
  }
  return ticked;
}

// The ticked members' document as the page wrote it, restored by
// import_json_data, with the answer the page's own call would have had.
Answer restore_as_sent(CommandContext& ctx, const std::vector<const PageMember*>& ticked) {
  std::string document = "{";
  for (const PageMember* member : ticked) {
    if (document.size() > 1) document += ',';
    document += JsonWriter().string(member->key).text();
    document += ':';
    append_as_page_writes(document, member->value);
  }
  document += '}';
  try {
    return import_json_data(ctx, JsonText{document});
  } catch (const MalformedJsonText&) {
    // What the page's call of the restore would have been answered.
    try {
      parse_json(R"({"data":)" + document + "}");
    } catch (const JsonSyntaxError& error) {
      return Answer::error(valid_utf8(std::string("invalid args for command `import_json_data`: ") + error.what()));
    }
    throw;
  }
}

// The rows of the ticked tables read straight from the file's text, each row
// as restore_as_sent's document holds it: its numbers as the page writes them,
// and a row with escapes or other values written as the page writes it and
// read from that. Only for members that are tables the restore reads, each an
// array; anything such a document would refuse throws.
RowsOf rows_as_sent(const std::vector<const PageMember*>& ticked) {
  return [&ticked](std::string_view key) -> std::optional<TableRows> {
    const auto member = std::find_if(ticked.begin(), ticked.end(), [&](const PageMember* m) { return m->key == key; });
    if (member == ticked.end() || (*member)->elements.value_or(0) == 0) return std::nullopt;
    // JSON text as the page reads it (page_document_members found it so): a
    // row and its commas are all there is to read.
    const std::string_view text = (*member)->value;
    return TableRows{*(*member)->elements, [text](const std::function<void(const Row&)>& each) {
                       const auto skip_space = [&](size_t i) {
                         while (i < text.size() && is_json_space(text[i])) ++i;
                         return i;
                       };
                       Row row;
                       std::string number;   // a number as the page writes it
                       std::string written;  // a row as the page writes it
                       for (size_t i = skip_space(1); i < text.size() && text[i] != ']';) {
                         const size_t start = i;
                         if (quick_object(text, i, row, &number)) {
                           each(row);
                         } else {
                           const auto end = json_value_end(text, start, kTableDepth);
                           if (!end) throw MalformedJsonText();
                           written.clear();
                           append_as_page_writes(written, text.substr(start, *end - start));
                           read_row(written, each);
                           i = *end;
                         }
                         i = skip_space(i);
                         if (i < text.size() && text[i] == ',') i = skip_space(i + 1);
                       }
                     }};
  };
}

}  // namespace

// The usual backup (every ticked member a table of rows) is restored from the
// file's own text, a row at a time; the document as the page wrote it is built
// only when that restore fails (undone as a whole), or for members of other
// kinds, so that every answer is the one the page's document would get.
Answer restore_backup_file(CommandContext& ctx, const std::string& path, const std::vector<Json>& keys) {
  const std::string text = chosen_file_text(ctx, path);
  const std::vector<PageMember> members = members_of(text);
  const std::vector<const PageMember*> ticked = ticked_members(members, keys);
  const bool rows_only = std::all_of(ticked.begin(), ticked.end(), [](const PageMember* member) {
    return restored_table(member->key) && member->elements.has_value();
  });
  if (rows_only) {
    try {
      return Answer::json(restore(ctx.db(), rows_as_sent(ticked), stored_rules()));
    } catch (...) {
      // Undone: the document as sent says what is wrong with it.
    }
  }
  return restore_as_sent(ctx, ticked);
}

}  // namespace hw::exchange
