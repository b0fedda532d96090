// Time entries from other trackers' CSV files, once their records are read
// (csv_records.h): finding a format's columns by name in the header, reading
// date, time and duration cells, and the four layouts that turn a data row
// into an entry. Cells are trimmed, and numbers read, as the web platform
// trims and reads them; dates in a form only the page's date reader reads
// come from the page (PageDates).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::exchange {

using CsvRow = std::vector<std::string>;

// A header row read a cell at a time, holding only where the names it looks
// for stand: the first cell equal to each (the cells lower-cased) and the
// first containing it. A header of any width costs no more than its widest cell.
class CsvHeader {
 public:
  explicit CsvHeader(std::initializer_list<std::string_view> names);
  // The header every layout reads: the names of all their columns.
  static CsvHeader for_layouts();

  void add(std::string_view cell);
  std::size_t cells() const { return cells_; }

  // The index of the column for the first name that equals a header cell,
  // else of the leftmost cell containing the first name contained in any; -1
  // for none. Every name must be one the header looks for.
  int find(std::initializer_list<std::string_view> names) const;
  int exact(std::string_view name) const { return of(name).exact; }
  int containing(std::string_view name) const { return of(name).containing; }
  // Whether the cell found for `name` holds a semicolon or a tab: the whole
  // line of a file separated by them, not a column of its own.
  bool holds_separators(std::string_view name) const;

 private:
  struct Found {
    std::string_view name;
    int exact = -1, containing = -1;
    bool separators = false;  // of the cell `containing`
  };
  const Found& of(std::string_view name) const;

  std::vector<Found> found_;
  std::size_t cells_ = 0;
};

// CsvHeader::find over a whole header row.
int find_csv_column(const CsvRow& header, std::initializer_list<std::string_view> names);

// A row's cell in a column; empty for a missing column or a short row.
std::string_view cell_at(const CsvRow& row, int column);

enum class DateOrder { MonthFirst, DayFirst };
inline constexpr std::string_view kMonthFirst = "MM/DD/YYYY";
inline constexpr std::string_view kDayFirst = "DD/MM/YYYY";

// The order a date cell decides: for D/M/Y (with "/" or ".") whose first
// number is above 12, day first; whose second is, month first; else nothing.
std::optional<DateOrder> date_order_of(std::string_view cell);

// A date cell as YYYY-MM-DD where this side reads it: `today` when empty,
// Y-M-D padded, D/M/Y or M/D/Y by its numbers and then `order`. Nothing for
// any other text, which the page's date reader reads.
std::optional<std::string> read_import_date(std::string_view cell, DateOrder order, std::string_view today);

// A time cell as 24-hour HH:MM:SS (H:MM[:SS] with an optional AM or PM);
// "00:00:00" for anything else. Hours are not limited to 23.
std::string normalize_import_time(std::string_view cell);

// A duration cell as seconds, rounded to the second (the value may lie beyond
// any duration stored): H:MM or H:MM:SS, else the whole cell as decimal hours
// ("1,5", "1h 30m" or "2x" are no number); 0 when empty; nothing when it holds
// text that reads as no duration.
std::optional<double> parse_duration_text(std::string_view cell);

// A cell holding a number of hours as seconds, rounded to the second; 0 when
// empty; nothing when it is not a number.
std::optional<double> decimal_hours(std::string_view cell);

enum class CsvFormat { Toggl, Clockify, Harvest, Generic };

// The format of a name the page sends ("toggl", "clockify", "harvest",
// "generic"); nothing for any other.
std::optional<CsvFormat> csv_format(std::string_view name);

// The page's reading of date cells that only its date reader reads, kept
// compactly: a 128-bit hash of each cell beside the date (YYYY-MM-DD) read
// from it, so that a file of a million distinct stamps costs a few dozen
// bytes a stamp, never the stamps themselves.
class PageDates {
 public:
  // A date longer than a date's text is passed over (the cell reads as today).
  void add(std::string_view cell, std::string_view date);
  // Makes what was added findable; add() may not follow.
  void seal();
  // The date read from `cell` (trimmed), if the page read it.
  std::optional<std::string_view> find(std::string_view cell) const;

 private:
  struct Date {
    uint64_t high, low;
    char text[16];
  };
  std::vector<Date> dates_;
};

// What the page supplies for a row's start: the date order in use, its local
// today and its current instant (ISO, UTC, milliseconds, "Z"), and the dates
// only its own reader reads.
struct ImportClock {
  DateOrder order = DateOrder::MonthFirst;
  std::string today;
  std::string now;
  const PageDates* dates = nullptr;
};

// One data row as an entry to import.
struct ImportRow {
  std::string_view project;
  std::string_view description;
  std::string start;
  std::optional<double> duration;  // seconds, maybe beyond any duration stored; nothing: unreadable
  std::string_view duration_cell;  // the cell it was read from
};

// The name of the column a format reads its dates from ("start date"; Harvest
// "date"); empty for Generic, which reads none.
std::string_view date_column_name(CsvFormat format);

// That column in a file's header (Harvest's only a cell equal to its name);
// -1 for none.
int date_column(CsvFormat format, const CsvHeader& header);

// A format's columns found in a file's header.
class CsvLayout {
 public:
  // Throws Refusal when the header cannot be the format's: Toggl and Clockify
  // need their date, time and duration columns (Clockify any of its three),
  // Harvest a cell equal to "date" and one equal to "hours", each as a cell of
  // its own (equal to its name, or containing it without a semicolon or tab
  // and standing for no other column the format reads); Generic four cells.
  CsvLayout(CsvFormat format, const CsvHeader& header);

  // The number of cells a data row needs to be held for the columns read;
  // reads(i) tells which of them are.
  std::size_t width() const { return width_; }
  bool reads(std::size_t column) const;

  // The entry a data row gives (its texts point into `row`, which holds at
  // least the columns read). Throws Refusal for a Generic row that gives
  // neither a start nor a duration.
  ImportRow row(const CsvRow& row, const ImportClock& clock) const;

 private:
  std::string start_of(const CsvRow& row, const ImportClock& clock) const;
  // The duration cell read and its seconds (nothing: unreadable).
  std::pair<std::string_view, std::optional<double>> duration_of(const CsvRow& row) const;

  CsvFormat format_;
  int project_ = -1, description_ = -1, date_ = -1, time_ = -1;
  int duration_ = -1;                           // Toggl, Harvest
  int clock_ = -1, decimal_ = -1, plain_ = -1;  // Clockify's duration columns, in the order tried
  std::size_t width_ = 0;
};

// The format's name as the panel shows it ("Toggl CSV").
std::string_view csv_format_label(CsvFormat format);

// Why `row` (the entry of a data row in `format`) cannot be stored, or
// nothing: a start that names no time on a day that exists, a duration that
// reads as none or lies beyond the stored durations' range.
std::optional<std::string> import_row_fault(const ImportRow& row, CsvFormat format);

}  // namespace hw::exchange
