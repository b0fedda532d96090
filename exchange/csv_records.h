// Reading a CSV file as records, as Toggl, Clockify and Harvest write them,
// straight from the file a window at a time: a cell that begins with a double
// quote (after blanks) runs to its closing quote across commas and line ends
// and reads a doubled quote as one; a quote inside any other cell is kept as
// written. A line ends at a line feed, a carriage return and line feed, or a
// carriage return alone. Only the cells a caller keeps are held, one at a
// time, so a record costs its widest kept cell whatever its width.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "text/read_file.h"

namespace hw::exchange {

// Refuses a file that holds a NUL byte or bytes that are not UTF-8, naming the
// line of the first fault.
void check_csv_text(FileWindows& file);

class CsvRecords {
 public:
  // Reads `file` from the byte `at`, the start of line `line`.
  explicit CsvRecords(FileWindows& file, std::size_t at = 0, std::size_t line = 1);

  // Reads the next record, passing over blank lines: calls cell(index, text)
  // for each cell whose index keeps(index) answers true for, the text trimmed
  // and unquoted (valid during the call). Answers the record's number of
  // cells, or 0 at the end of the file. Throws Refusal for a quoted cell that
  // is never closed, naming the line where it opens.
  std::size_t next(const std::function<bool(std::size_t)>& keeps,
                   const std::function<void(std::size_t, std::string_view)>& cell);

  // The line where the last record began.
  std::size_t line() const { return record_line_; }
  // Where the next record may begin: its byte and its line.
  std::size_t at() const { return base_ + i_; }
  std::size_t next_line() const { return line_; }

 private:
  bool fill();  // the next window once the current one is read; false at the end

  FileWindows& file_;
  std::string_view window_;
  std::size_t base_ = 0;  // the file's byte at window_[0]
  std::size_t i_ = 0;     // the next byte in window_
  std::size_t line_ = 1;
  std::size_t record_line_ = 0;
  std::string cell_;
};

}  // namespace hw::exchange
