// How often a window's page is loaded again after its web process ended: a
// crash that comes back at once must not load the page in a loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace hw::platform {

class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMostPerMinute = 3;

  // Whether the page of a web process that ended at `now` is loaded again: at
  // most kMostPerMinute times within any minute. A load granted is counted.
  bool allow(Clock::time_point now);

 private:
  std::deque<Clock::time_point> granted_;  // the loads of the last minute, oldest first
};

}  // namespace hw::platform
