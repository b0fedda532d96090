// Time entries from other trackers' CSV files: splitting a line into cells,
// finding columns by name, reading dates, times and durations, and the four
// layouts that turn a data row into an import row. The rules are those the
// page applied to the text before the file was read natively, down to the
// web platform's trimming and number reading, so that a file imports alike.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hw::exchange {

using CsvRow = std::vector<std::string>;

// `text` without the white space the web platform trims (ASCII blanks,
// no-break and other Unicode spaces, line and paragraph separators, the byte
// order mark) at either end. The text is UTF-8.
std::string_view trim_text(std::string_view text);

// One line as cells: commas outside double quotes split; every double quote
// only switches between inside and outside and is dropped; cells are trimmed.
CsvRow parse_csv_line(std::string_view line);

// The index of the column for the first name that equals a header cell (the
// cells lower-cased), else of the leftmost cell containing the first name
// contained in any; -1 for none.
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

// A duration cell as seconds: H:MM or H:MM:SS, else decimal hours from its
// leading number; 0 when empty or unreadable.
int64_t parse_duration_text(std::string_view cell);

// A cell holding a number of hours as seconds; 0 when it is not a number.
int64_t decimal_hours(std::string_view cell);

enum class CsvFormat { Toggl, Clockify, Harvest, Generic };

// The format of a name the page sends ("toggl", "clockify", "harvest",
// "generic"); nothing for any other.
std::optional<CsvFormat> csv_format(std::string_view name);

// What the page supplies for a row's start: the date order in use, its local
// today and its current instant (ISO, UTC, milliseconds, "Z"), and the dates
// only its own reader reads, by cell.
struct ImportClock {
  DateOrder order = DateOrder::MonthFirst;
  std::string today;
  std::string now;
  std::unordered_map<std::string, std::string> dates;
};

// One data row as an entry to import.
struct ImportRow {
  std::string_view project;
  std::string_view description;
  std::string start;
  int64_t duration = 0;
};

// The name of the column a format reads its dates from ("start date"; Harvest
// "date"); empty for Generic, which reads none.
std::string_view date_column_name(CsvFormat format);

// That column in a file's header; -1 for none.
int date_column(CsvFormat format, const CsvRow& header);

// A format's columns found in a file's header.
class CsvLayout {
 public:
  // Throws Refusal when the header cannot be the format's: Toggl, Clockify
  // and Harvest need their date column, Generic four cells.
  CsvLayout(CsvFormat format, const CsvRow& header);

  // The entry a data row gives (its texts point into `row`).
  ImportRow row(const CsvRow& row, const ImportClock& clock) const;

 private:
  std::string start_of(const CsvRow& row, const ImportClock& clock) const;
  int64_t duration_of(const CsvRow& row) const;

  CsvFormat format_;
  int project_ = -1, description_ = -1, date_ = -1, time_ = -1;
  int duration_ = -1;                           // Toggl, Harvest
  int decimal_ = -1, clock_ = -1, plain_ = -1;  // Clockify's duration columns, in the order tried
};

// The format's name as the panel shows it ("Toggl CSV").
std::string_view csv_format_label(CsvFormat format);

}  // namespace hw::exchange
