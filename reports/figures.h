// Figures the report commands share.
#pragma once

#include <cstdint>
#include <optional>

namespace hw::reports {

// A share of a budget in percent: none without a budget, 0 for a budget of 0 or
// less, else used / budget x 100, neither capped nor rounded.
inline std::optional<double> percent_of(double used, std::optional<double> budget) {
  if (!budget) return std::nullopt;
  if (*budget <= 0) return 0.0;
  return used / *budget * 100.0;
}

// Seconds added up in C++ as SQLite's SUM() adds them, for the passes that
// sum in one reading what several statements summed. Only integers are
// added; `exact` says the sum is SQLite's in the order the values came and,
// while `settled`, in any order (no order of them can overflow).
class SecondsSum {
 public:
  void add(int64_t seconds) {
    any_ = true;
    if (__builtin_add_overflow(sum_, seconds, &sum_)) overflowed_ = true;
    const uint64_t size = seconds < 0 ? 0 - static_cast<uint64_t>(seconds) : static_cast<uint64_t>(seconds);
    if (__builtin_add_overflow(magnitude_, size, &magnitude_)) magnitude_ = UINT64_MAX;
  }
  // Another sum's values as well, in any order: exact only while settled.
  void add(const SecondsSum& other) {
    any_ = any_ || other.any_;
    if (__builtin_add_overflow(sum_, other.sum_, &sum_)) overflowed_ = true;
    overflowed_ = overflowed_ || other.overflowed_;
    if (__builtin_add_overflow(magnitude_, other.magnitude_, &magnitude_)) magnitude_ = UINT64_MAX;
  }
  bool exact() const { return !overflowed_; }
  bool settled() const { return magnitude_ <= static_cast<uint64_t>(INT64_MAX); }
  bool any() const { return any_; }  // SUM() of no value is NULL
  int64_t value() const { return sum_; }

 private:
  int64_t sum_ = 0;
  uint64_t magnitude_ = 0;
  bool any_ = false, overflowed_ = false;
};

}  // namespace hw::reports
