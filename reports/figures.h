// Figures the report commands share.
#pragma once

#include <optional>

namespace hw::reports {

// A share of a budget in percent: none without a budget, 0 for a budget of 0 or
// less, else used / budget x 100, neither capped nor rounded.
inline std::optional<double> percent_of(double used, std::optional<double> budget) {
  if (!budget) return std::nullopt;
  if (*budget <= 0) return 0.0;
  return used / *budget * 100.0;
}

}  // namespace hw::reports
