#include "exchange/csv_records.h"

#include <string>

#include "core/command.h"
#include "exchange/csv_import.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

constexpr std::size_t kWindow = std::size_t{1} << 20;

}  // namespace

void check_csv_text(FileWindows& file) {
  TextCheck check;
  while (check.checked() < file.size()) {
    const std::string_view part = file.from(check.checked(), kWindow);
    if (auto refused = check.next(part, check.checked() + part.size() >= file.size())) throw Refusal(*refused);
  }
}

CsvRecords::CsvRecords(FileWindows& file, std::size_t at, std::size_t line) : file_(file), base_(at), line_(line) {}

bool CsvRecords::fill() {
  if (i_ < window_.size()) return true;
  base_ += window_.size();
  i_ = 0;
  window_ = file_.from(base_, kWindow);
  return !window_.empty();
}

std::size_t CsvRecords::next(const std::function<bool(std::size_t)>& keeps,
                             const std::function<void(std::size_t, std::string_view)>& cell) {
  enum class State { Plain, Quoted, QuoteInQuoted };
  for (;;) {
    record_line_ = line_;
    if (!fill()) return 0;
    std::size_t index = 0;
    State state = State::Plain;
    bool kept = keeps(0);
    bool started = false;  // past the blanks a cell may begin with
    bool quoted = false;
    bool after_cr = false;
    std::size_t quote_line = 0;
    cell_.clear();
    // Ends the current cell; answers false when it was the only one of a
    // blank line.
    const auto end_cell = [&](bool ends_record) {
      if (ends_record && index == 0 && !quoted && !started && trim_text(cell_).empty()) return false;
      if (kept) cell(index, trim_text(cell_));
      ++index;
      if (cell_.capacity() > kWindow) std::string().swap(cell_);
      cell_.clear();
      started = quoted = false;
      state = State::Plain;
      if (!ends_record) kept = keeps(index);
      return true;
    };
    bool ended = false, blank = false;
    while (!ended) {
      if (!fill()) {
        if (state == State::Quoted) {
          throw Refusal("Line " + std::to_string(quote_line) + ": the quoted cell that begins on this line is never closed");
        }
        blank = !end_cell(true);
        break;
      }
      const std::string_view w = window_;
      if (state == State::QuoteInQuoted) {
        if (w[i_] == '"') {
          if (kept) cell_.push_back('"');
          ++i_;
          state = State::Quoted;
          continue;
        }
        state = State::Plain;  // closed; what follows it up to the next comma is kept as written
      }
      if (state == State::Quoted) {
        std::size_t j = i_;
        while (j < w.size() && w[j] != '"' && w[j] != '\n' && w[j] != '\r') ++j;
        if (j > i_) {
          if (kept) cell_.append(w.substr(i_, j - i_));
          after_cr = false;
          i_ = j;
          continue;
        }
        const char c = w[i_++];
        if (c == '"') {
          state = State::QuoteInQuoted;
          after_cr = false;
          continue;
        }
        if (c == '\r' || !after_cr) ++line_;
        after_cr = c == '\r';
        if (kept) cell_.push_back(c);
        continue;
      }
      // Plain: a run of ordinary bytes, then the byte that ends it.
      std::size_t j = i_;
      while (j < w.size() && w[j] != ',' && w[j] != '"' && w[j] != '\n' && w[j] != '\r') ++j;
      if (j > i_) {
        const std::string_view run = w.substr(i_, j - i_);
        if (kept || !started) cell_.append(run);
        if (!started) {
          // The blanks a cell begins with are trimmed from it, and a cell not
          // kept is only looked at for its first character: until then, no
          // more is held than a character cut at the window's end.
          const std::string_view whole(cell_.data(), whole_characters(cell_));
          started = !trim_text(whole).empty();
          if (!started) {
            cell_.erase(0, whole.size());
          } else if (!kept) {
            cell_.clear();
          }
        }
        i_ = j;
        continue;
      }
      const char c = w[i_++];
      if (c == '"') {
        if (!started && trim_text(cell_).empty()) {
          cell_.clear();
          quoted = true;
          quote_line = line_;
          state = State::Quoted;
        } else if (kept) {
          cell_.push_back('"');
        } else {
          cell_.clear();
        }
        started = true;
      } else if (c == ',') {
        end_cell(false);
      } else {
        ++line_;
        // A carriage return and the line feed after it end one line.
        if (c == '\r' && fill() && window_[i_] == '\n') ++i_;
        blank = !end_cell(true);
        ended = true;
      }
    }
    if (!blank) return index;
    if (!fill()) return 0;
  }
}

}  // namespace hw::exchange
