// The CSV import panel's two commands over a file chosen in an open dialog,
// read straight from the file a line at a time: the page never holds the
// text, and the program holds little more than the longest line.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/entry_import.h"
#include "model/json.h"
#include "model/record.h"
#include "sqlite/stored_time.h"
#include "text/read_file.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

constexpr size_t kWindow = size_t{1} << 16;

// The longest cell the preview shows whole; the table cuts cells far shorter.
constexpr size_t kPreviewCell = 300;

// A CSV file as the page would read a chosen file: only a file the user chose
// in an open dialog during this run, a regular one within the bound of what a
// page may read. Throws the refusal or the operating system's error text.
class CsvFile {
 public:
  CsvFile(CommandContext& ctx, const std::string& path)
      : file_(checked(ctx, path), std::numeric_limits<long long>::max()) {
    if (!file_.error().empty()) throw Refusal(file_.error());
    if (file_.size() > static_cast<size_t>(kReadLimit)) {
      throw Refusal("Cannot read " + path + ": the file is larger than 256 MiB, the most a page may read");
    }
  }

  // Calls each(number, line) for every line (ended by a line feed, counted
  // from 1, blank ones included), as long as it answers true. A line is valid
  // until the next call.
  template <typename Each>
  void for_each_line(Each each) {
    const size_t size = file_.size();
    size_t number = 0;
    for (size_t at = 0; at < size;) {
      std::string_view window = file_.from(at, kWindow);
      size_t end = window.find('\n');
      while (end == std::string_view::npos && at + window.size() < size) {
        const size_t searched = window.size();
        window = file_.from(at, searched * 2);
        end = window.find('\n', searched);
      }
      const std::string_view line = window.substr(0, end);
      if (!each(++number, line)) return;
      at += line.size() + 1;
    }
  }

  // Refuses a file that holds a NUL byte or bytes that are not UTF-8, naming
  // the first line that does, before anything is made of its rows.
  void check_text() {
    for_each_line([](size_t number, std::string_view line) {
      check_line(number, line);
      return true;
    });
  }

  // Refuses the line when it is not text, naming it.
  static void check_line(size_t number, std::string_view line) {
    if (const auto fault = text_fault(line)) throw Refusal(not_text_refusal(number, *fault));
  }

 private:
  static std::string checked(CommandContext& ctx, const std::string& path) {
    if (auto refused = ctx.windows.check_read_path(path)) throw Refusal(*refused);
    return path;
  }

  FileWindows file_;
};

CsvFormat format_named(const std::string& name) {
  const auto format = csv_format(name);
  if (!format) throw Refusal("Unknown CSV format: " + quoted_part(name));
  return *format;
}

bool is_blank_line(std::string_view line) { return trim_text(line).empty(); }

}  // namespace

Answer preview_csv_file(CommandContext& ctx, const std::string& path, const std::string& format_name) {
  const CsvFormat format = format_named(format_name);
  CsvFile file(ctx, path);
  std::vector<CsvRow> preview;
  bool header_read = false;
  int dates = -1;
  std::optional<DateOrder> order;
  std::unordered_set<std::string> seen;
  std::vector<std::string> others;
  // Nothing of the file is answered unless all of it is text.
  file.for_each_line([&](size_t number, std::string_view line) {
    CsvFile::check_line(number, line);
    if (is_blank_line(line)) return true;
    CsvRow row = parse_csv_line(line);
    if (!header_read) {
      header_read = true;
      dates = date_column(format, row);
    } else if (dates >= 0) {
      const std::string_view cell = cell_at(row, dates);
      if (!order) order = date_order_of(cell);
      if (!cell.empty() && !read_import_date(cell, DateOrder::MonthFirst, {}) && seen.emplace(cell).second) {
        others.emplace_back(cell);
      }
    }
    if (preview.size() < 6) {
      for (std::string& cell : row) cell = clipped_text(cell, kPreviewCell);
      preview.push_back(std::move(row));
    }
    return true;
  });

  JsonWriter out;
  out.begin_object().key("date_order");
  if (order) {
    out.string(*order == DateOrder::DayFirst ? kDayFirst : kMonthFirst);
  } else {
    out.null();
  }
  out.key("other_dates").begin_array();
  for (const std::string& cell : others) out.string(cell);
  out.end_array().key("rows").begin_array();
  for (const CsvRow& row : preview) {
    out.begin_array();
    for (const std::string& cell : row) out.string(cell);
    out.end_array();
  }
  out.end_array().end_object();
  return Answer::json(out.take());
}

Answer import_csv_file(CommandContext& ctx, const std::string& path, const std::string& format_name,
                       const std::string& date_order, const std::string& today, const std::string& now,
                       const std::optional<Json>& dates) {
  const CsvFormat format = format_named(format_name);
  ImportClock clock{date_order == kDayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst, today, now, {}};
  if (dates && dates->is_object()) {
    for (const auto& [cell, date] : dates->items()) {
      if (date.is_string()) clock.dates.emplace(cell, date.get<std::string>());
    }
  }
  CsvFile file(ctx, path);
  file.check_text();

  Database& db = ctx.db();
  Transaction tx(db);
  EntryInserter inserter(db);
  std::optional<CsvLayout> layout;
  int64_t count = 0;
  file.for_each_line([&](size_t number, std::string_view line) {
    if (is_blank_line(line)) return true;
    const CsvRow cells = parse_csv_line(line);
    if (!layout) {
      layout.emplace(format, cells);
      return true;
    }
    const ImportRow row = layout->row(cells, clock);
    const std::string at_line = "Line " + std::to_string(number) + ": ";
    if (!start_instant_ms(row.start)) {
      throw Refusal(at_line + unreadable_time_text("start time", row.start));
    }
    if (row.duration < 0 || row.duration > kLongestDuration) {
      throw Refusal(at_line + stored_range_text("duration", row.duration, 0, kLongestDuration));
    }
    inserter.insert(row.project, row.description, row.start, std::nullopt, row.duration, 1);
    ++count;
    return true;
  });
  // A file without a line has no header either.
  if (!layout) layout.emplace(format, CsvRow{});
  tx.commit();
  return Answer::integer(count);
}

}  // namespace hw::exchange
