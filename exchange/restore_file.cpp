// The restore wizard's backup file, chosen in an open dialog: its members'
// kinds, and the restore of the ticked ones, read straight from the file a
// window at a time, so that a backup of any size the export writes is read
// back in little more memory than its largest row, and a file that is no
// backup is refused once the window that holds its fault is read.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// The most a backup file may hold: far above what the export writes for a
// database of millions of entries (about 311 bytes an entry), and still a bound.
constexpr long long kBackupLimit = 16LL << 30;

constexpr size_t kWindow = size_t{1} << 16;

// The refusal of a file whose text passes one of the reader's bounds (a number
// too long, nesting too deep): the page reads such a text, and the program's
// reader refuses it as it refuses the same document sent.
class BeyondTheReader : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A backup file as the page reads a chosen file: only a file the user chose
// in an open dialog during this run, a regular one, and text: a NUL byte or
// bytes that are not UTF-8 refuse it as the CSV import refuses such a file,
// once the bytes read show them. Its members are found when it is opened;
// throws the refusal, the operating system's error text, the reader's text
// for a file that is not JSON, or the refusal of a document that is no object.
class BackupFile {
 public:
  BackupFile(CommandContext& ctx, const std::string& path) : file_(checked(ctx, path), kBackupLimit) {
    if (!file_.error().empty()) throw std::runtime_error(file_.error());
    auto members = page_document_spans(windows(), file_.size());
    if (!members) {
      std::string refusal = not_json_text();
      if (json_bound_refusal(refusal)) throw BeyondTheReader(refusal);
      throw std::runtime_error(refusal);
    }
    // Every byte was read to find them, and so checked, but for a character
    // cut at the end of the last window.
    while (text_.checked() < file_.size()) check_text(text_.checked(), file_.from(text_.checked(), kWindow));
    const std::string_view start = file_.from(0, kWindow);
    const size_t first = std::min(start.find_first_not_of(" \t\r\n"), start.size());
    if (first == start.size() || start[first] != '{') {
      throw std::runtime_error(not_a_backup_text(first < start.size() ? start[first] : '\0'));
    }
    members_ = std::move(*members);
  }

  const std::vector<PageSpan>& members() const { return members_; }

  // The file's bytes for the readers, each checked as text the first time it is read.
  TextWindows windows() {
    return [this](size_t at, size_t least) {
      const std::string_view bytes = file_.from(at, least);
      check_text(at, bytes);
      return bytes;
    };
  }

  // The value's elements one after the other: `each(at, end)` gets the text
  // from an element's start and answers where that element ends.
  void for_each_element(const PageSpan& array, const std::function<size_t(size_t at, std::string_view text)>& each) {
    const size_t end = array.at + array.size;
    const auto skip_space = [&](size_t at) {
      for (std::string_view t = file_.from(at, 1); at < end && is_json_space(t[0]); t = file_.from(++at, 1)) {
      }
      return at;
    };
    for (size_t at = skip_space(array.at + 1); at < end && file_.from(at, 1)[0] != ']';) {
      at = skip_space(each(at, file_.from(at, kWindow)));
      if (at < end && file_.from(at, 1)[0] == ',') at = skip_space(at + 1);
    }
  }

  // The row that starts at `at` (its end as the page finds it, inside its
  // table's array inside the document), and its text.
  std::pair<size_t, std::string_view> value_at(size_t at) {
    const auto found = page_value_end(windows(), file_.size(), at, kTableDepth - 1);
    if (!found) throw std::runtime_error("Cannot read the backup file: it changed while it was read");
    const size_t end = *found;
    const std::string_view text = file_.from(at, end - at).substr(0, end - at);
    return {end, text};
  }

  // A part of a text read by reader_error: `text` as it stands, or else the
  // file's `size` bytes from `at`.
  struct Piece {
    std::string text;
    size_t at = 0, size = 0;
  };

  // What the reader says of the text the pieces make, the file's bytes read as
  // the page's decoder reads them (U+FFFD for what is not UTF-8); nothing
  // when it reads it. The text is handed over a window at a time, up to the
  // fault.
  std::optional<std::string> reader_error(const std::vector<Piece>& pieces) {
    size_t next = 0, done = 0;
    std::string carried;  // an unfinished sequence, read with the next window
    return json_text_error([&](std::string& out) {
      while (next < pieces.size()) {
        const Piece& piece = pieces[next];
        std::string_view raw = piece.text;
        if (piece.size > 0) {
          raw = file_.from(piece.at + done, kWindow).substr(0, piece.size - done);
          done += raw.size();
        }
        if (piece.size == 0 || done == piece.size) {
          ++next;
          done = 0;
        }
        carried.append(raw);
        const size_t cut = next < pieces.size() ? whole_characters(carried) : carried.size();
        if (cut == 0) continue;
        out = valid_utf8(std::string_view(carried).substr(0, cut));
        carried.erase(0, cut);
        return true;
      }
      if (carried.empty()) return false;
      out = valid_utf8(carried);
      carried.clear();
      return true;
    });
  }

 private:
  static std::string checked(CommandContext& ctx, const std::string& path) {
    if (auto refused = ctx.windows.check_read_path(path)) throw std::runtime_error(*refused);
    return path;
  }

  // What the reader says of the file's text that the page could not read: it
  // reads on only to the fault.
  std::string not_json_text() {
    return reader_error({Piece{{}, 0, file_.size()}}).value_or("The file is not JSON text");
  }

  // Refuses the file when `bytes`, read from `at`, show that it is not text;
  // bytes checked already are passed over.
  void check_text(size_t at, std::string_view bytes) {
    const size_t checked = text_.checked();
    if (at > checked || at + bytes.size() <= checked) return;
    const std::string_view part = bytes.substr(checked - at);
    if (auto refusal = text_.next(part, checked + part.size() == file_.size())) throw std::runtime_error(*refusal);
  }

  FileWindows file_;
  TextCheck text_;
  std::vector<PageSpan> members_;
};

}  // namespace

Answer read_backup_kinds(CommandContext& ctx, const std::string& path) {
  BackupFile file(ctx, path);
  JsonWriter out;
  out.begin_array();
  for (const PageSpan& member : file.members()) {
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
std::vector<const PageSpan*> ticked_members(const std::vector<PageSpan>& members, const std::vector<Json>& keys) {
  std::vector<const PageSpan*> ticked;
  std::set<std::string_view> taken;
  for (const Json& key : keys) {
    if (!key.is_string() || !taken.insert(key.get_ref<const std::string&>()).second) continue;
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const PageSpan& m) { return m.key == key.get_ref<const std::string&>(); });
    if (member != members.end()) ticked.push_back(&*member);
  }
  return ticked;
}

// import_json_data's answer to arguments its reader refuses with `reason`.
Answer refused_as_sent(std::string_view reason) {
  return Answer::error(valid_utf8("invalid args for command `import_json_data`: " + std::string(reason)));
}

// What import_json_data would answer for arguments holding the ticked
// members' document ({"data":{key: value, ...}}, the values as the file holds
// them) that its reader refuses; nothing when the reader reads them. The
// document is read from the file again, never held.
std::optional<Answer> refused_as_read(BackupFile& file, const std::vector<const PageSpan*>& ticked) {
  std::vector<BackupFile::Piece> pieces;
  std::string between = R"({"data":{)";
  for (const PageSpan* member : ticked) {
    if (!pieces.empty()) between += ',';
    between += JsonWriter().string(member->key).text();
    between += ':';
    pieces.push_back({std::move(between)});
    between.clear();
    pieces.push_back({{}, member->at, member->size});
  }
  pieces.push_back({between + "}}"});
  const auto error = file.reader_error(pieces);
  if (!error) return std::nullopt;
  return refused_as_sent(*error);
}

// The rows of the ticked tables read straight from the file, each row as the
// reader reads it. A row nested deeper than the call's arguments could carry
// throws MalformedJsonText.
RowsOf rows_in_file(BackupFile& file, const std::vector<const PageSpan*>& ticked) {
  return [&file, &ticked](std::string_view key) -> std::optional<TableRows> {
    const auto member = std::find_if(ticked.begin(), ticked.end(), [&](const PageSpan* m) { return m->key == key; });
    if (member == ticked.end() || (*member)->elements.value_or(0) == 0) return std::nullopt;
    const PageSpan& table = **member;
    return TableRows{*table.elements, [&file, &table](const std::function<void(const Row&)>& each) {
                       Row row;
                       file.for_each_element(table, [&](size_t at, std::string_view text) {
                         size_t i = 0;
                         if (quick_object(text, i, row)) {
                           each(row);
                           return at + i;
                         }
                         const auto [end, value] = file.value_at(at);
                         if (json_value_end(value, 0, kTableDepth) != value.size()) throw MalformedJsonText();
                         read_row(value, each);
                         return end;
                       });
                     }};
  };
}

}  // namespace

// The ticked tables are restored from the file's own text, a row at a time;
// every answer is the one import_json_data gives the document of the ticked
// members: where its reader would refuse the arguments (a lone surrogate, a
// number beyond a double, a row nested too deep), that refusal, and the
// restore's own answer otherwise.
Answer restore_backup_file(CommandContext& ctx, const std::string& path, const std::vector<Json>& keys) {
  std::optional<BackupFile> opened;
  try {
    opened.emplace(ctx, path);
  } catch (const BeyondTheReader& refusal) {
    return refused_as_sent(refusal.what());
  }
  BackupFile& file = *opened;
  const std::vector<const PageSpan*> ticked = ticked_members(file.members(), keys);
  const bool rows_only = std::all_of(ticked.begin(), ticked.end(), [](const PageSpan* member) {
    return restored_table(member->key) && member->elements.has_value();
  });
  // Members the restore does not read are read here first.
  if (!rows_only) {
    if (auto refused = refused_as_read(file, ticked)) return *refused;
  }
  try {
    return Answer::json(restore(ctx.db(), rows_in_file(file, ticked), stored_rules()));
  } catch (...) {
    // Undone: the reader may refuse a part of the document the restore did not come to.
    if (auto refused = refused_as_read(file, ticked)) return *refused;
    throw;
  }
}

}  // namespace hw::exchange
