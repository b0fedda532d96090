// The CSV import panel's commands over a file chosen in an open dialog, read
// straight from the file a record at a time: the page never holds the text,
// and the program holds the cells it reads, one record at a time, whatever
// the size of the file, a line or a record.
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exchange/csv_import.h"
#include "exchange/csv_records.h"
#include "exchange/entry_import.h"
#include "model/json.h"
#include "model/record.h"
#include "sqlite/stored_time.h"
#include "text/read_file.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

// What the preview shows of a row: its first cells, each cut far shorter by
// the table.
constexpr size_t kPreviewRows = 6;
constexpr size_t kPreviewColumns = 64;
constexpr size_t kPreviewCell = 300;

// The most date cells for the page's reader one answer holds, in cells and
// in their bytes (a longer cell still goes, alone).
constexpr size_t kChunkCells = 50000;
constexpr size_t kChunkBytes = size_t{8} << 20;

// A CSV file as the page would read a chosen file: only a file the user chose
// in an open dialog during this run, a regular one (through a link too), of
// any size. Throws the refusal or the operating system's error text.
class CsvFile {
 public:
  CsvFile(CommandContext& ctx, const std::string& path)
      : file_(checked(ctx, path), std::numeric_limits<long long>::max()) {
    if (!file_.error().empty()) throw Refusal(file_.error());
  }
  FileWindows& windows() { return file_; }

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

// The longest date cell handed to the page's reader: its longest forms (a
// weekday, a month's name, a time, an offset and a zone's long name, as the
// platform writes a date) stay well within it; a longer cell reads as today.
constexpr size_t kLongestPageDate = 200;

// A date cell only the page's reader reads.
bool read_by_page(std::string_view cell) {
  return !cell.empty() && cell.size() <= kLongestPageDate && !read_import_date(cell, DateOrder::MonthFirst, {});
}

// The header of the file, read from its first record.
CsvHeader read_header(CsvRecords& records) {
  CsvHeader header = CsvHeader::for_layouts();
  records.next([](size_t) { return true; }, [&](size_t, std::string_view cell) { header.add(cell); });
  return header;
}

// Adds the page's reading of date cells ({cell: its date}) to `to`; a date
// that is no text, or of a cell longer than the page is asked for, is passed
// over; one holding a NUL byte refuses them all.
void add_dates(PageDates& to, const Json& dates) {
  for (const auto& [cell, date] : dates.items()) {
    if (date.is_string() && date.get_ref<const std::string&>().find('\0') != std::string::npos) {
      throw Refusal("The date " + quoted_part(date.get_ref<const std::string&>()) + " of the cell " +
                    quoted_part(cell) + " holds a NUL byte");
    }
  }
  for (const auto& [cell, date] : dates.items()) {
    if (date.is_string() && cell.size() <= kLongestPageDate) to.add(cell, date.get_ref<const std::string&>());
  }
}

// The page's reading of the date cells of one file, handed over a part at a
// time, until the import of that file takes it or another preview clears it.
struct KeptDates {
  std::mutex mutex;
  std::string path;
  PageDates dates;

  static KeptDates& instance() {
    static KeptDates kept;
    return kept;
  }
  // What is kept for `file` (nothing for another file), kept no longer.
  PageDates take(const std::string& file) {
    std::lock_guard lock(mutex);
    PageDates taken = path == file ? std::move(dates) : PageDates();
    path.clear();
    dates = PageDates();
    return taken;
  }
  void clear() { take({}); }
};

}  // namespace

Answer preview_csv_file(CommandContext& ctx, const std::string& path, const std::string& format_name) {
  const CsvFormat format = format_named(format_name);
  KeptDates::instance().clear();
  CsvFile file(ctx, path);
  // Nothing of the file is answered unless all of it is text.
  check_csv_text(file.windows());
  CsvRecords records(file.windows());
  std::vector<CsvRow> preview;
  const auto shown = [](size_t index) { return index < kPreviewColumns; };
  const auto show = [&](std::string_view cell) { preview.back().push_back(clipped_text(cell, kPreviewCell)); };

  preview.emplace_back();
  CsvHeader header = CsvHeader::for_layouts();
  const size_t columns = records.next([](size_t) { return true; }, [&](size_t index, std::string_view cell) {
    header.add(cell);
    if (shown(index)) show(cell);
  });
  if (columns == 0) preview.clear();
  // A header that is not the format's is refused as the import refuses it.
  const CsvLayout layout(format, header);
  const int dates = date_column(format, header);
  std::optional<DateOrder> order;
  for (;;) {
    const bool showing = preview.size() < kPreviewRows;
    if (showing) preview.emplace_back();
    const size_t read = records.next(
        [&](size_t index) { return (showing && shown(index)) || static_cast<int>(index) == dates; },
        [&](size_t index, std::string_view cell) {
          if (showing && shown(index)) show(cell);
          if (static_cast<int>(index) == dates && !order) order = date_order_of(cell);
        });
    if (read == 0) {
      if (showing) preview.pop_back();
      break;
    }
  }

  JsonWriter out;
  out.begin_object().key("date_order");
  if (order) {
    out.string(*order == DateOrder::DayFirst ? kDayFirst : kMonthFirst);
  } else {
    out.null();
  }
  out.key("columns").integer(static_cast<int64_t>(columns));
  out.key("rows").begin_array();
  for (const CsvRow& row : preview) {
    out.begin_array();
    for (const std::string& cell : row) out.string(cell);
    out.end_array();
  }
  out.end_array().end_object();
  return Answer::json(out.take());
}

Answer csv_date_cells(CommandContext& ctx, const std::string& path, const std::string& format_name, int64_t at,
                      int64_t line) {
  const CsvFormat format = format_named(format_name);
  CsvFile file(ctx, path);
  CsvRecords first(file.windows());
  const int dates = date_column(format, read_header(first));
  if (at < 0 || line < 1) throw Refusal("The place to read on from is not in the file");
  CsvRecords records(file.windows(), at == 0 ? first.at() : static_cast<size_t>(at),
                     at == 0 ? first.next_line() : static_cast<size_t>(line));
  std::unordered_set<std::string> seen;
  std::vector<std::string> cells;
  size_t bytes = 0;
  bool more = dates >= 0;
  while (more && cells.size() < kChunkCells && bytes < kChunkBytes) {
    more = records.next([&](size_t index) { return static_cast<int>(index) == dates; },
                        [&](size_t, std::string_view cell) {
                          if (!read_by_page(cell) || !seen.emplace(cell).second) return;
                          cells.emplace_back(valid_utf8(cell));
                          bytes += cell.size();
                        }) > 0;
  }
  JsonWriter out;
  out.begin_object().key("cells").begin_array();
  for (const std::string& cell : cells) out.string(cell);
  out.end_array().key("at");
  if (more) {
    out.integer(static_cast<int64_t>(records.at()));
  } else {
    out.null();
  }
  out.key("line").integer(static_cast<int64_t>(records.next_line()));
  out.end_object();
  return Answer::json(out.take());
}

Answer keep_csv_dates(CommandContext&, const std::string& path, const Json& dates) {
  if (!dates.is_object()) throw Refusal("The dates are not an object of date cells");
  KeptDates& kept = KeptDates::instance();
  std::lock_guard lock(kept.mutex);
  if (kept.path != path) {
    kept.path = path;
    kept.dates = PageDates();
  }
  add_dates(kept.dates, dates);
  return Answer::null();
}

Answer import_csv_file(CommandContext& ctx, const std::string& path, const std::string& format_name,
                       const std::string& date_order, const std::string& today, const std::string& now,
                       const std::optional<Json>& dates) {
  const CsvFormat format = format_named(format_name);
  PageDates page_dates = KeptDates::instance().take(path);
  if (dates && dates->is_object()) add_dates(page_dates, *dates);
  page_dates.seal();
  const ImportClock clock{date_order == kDayFirst ? DateOrder::DayFirst : DateOrder::MonthFirst, today, now,
                          &page_dates};
  CsvFile file(ctx, path);
  check_csv_text(file.windows());

  CsvRecords records(file.windows());
  // A file without a record has no header either.
  const CsvLayout layout(format, read_header(records));
  Database& db = ctx.db();
  Transaction tx(db);
  EntryInserter inserter(db);
  CsvRow cells(layout.width());
  int64_t count = 0;
  for (;;) {
    for (std::string& cell : cells) cell.clear();
    const size_t read = records.next([&](size_t index) { return layout.reads(index); },
                                     [&](size_t index, std::string_view cell) { cells[index].assign(cell); });
    if (read == 0) break;
    const std::string at_line = "Line " + std::to_string(records.line()) + ": ";
    std::optional<ImportRow> row;
    try {
      row = layout.row(cells, clock);
    } catch (const Refusal& refusal) {
      throw Refusal(at_line + refusal.what());
    }
    if (const auto fault = import_row_fault(*row, format)) throw Refusal(at_line + *fault);
    inserter.insert(row->project, row->description, row->start, std::nullopt, static_cast<int64_t>(row->duration.value_or(0)), 1);
    ++count;
  }
  tx.commit();
  return Answer::integer(count);
}

}  // namespace hw::exchange
