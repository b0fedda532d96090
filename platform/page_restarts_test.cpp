#include "platform/page_restarts.h"

#include <gtest/gtest.h>

#include <vector>

namespace hw::platform {
namespace {

using std::chrono::seconds;

TEST(PageRestarts, AtMostThreeLoadsWithinAnyMinute) {
  const struct {
    const char* name;
    std::vector<int> ends;  // seconds at which the web process ended
    std::vector<bool> loaded;
  } cases[] = {
      {"three at once", {0, 0, 0}, {true, true, true}},
      {"a fourth within the minute", {0, 1, 2, 59}, {true, true, true, false}},
      {"the first leaves the minute", {0, 1, 2, 60}, {true, true, true, true}},
      {"a refused end is not counted", {0, 1, 2, 30, 61, 62}, {true, true, true, false, true, true}},
      {"spread out, never refused", {0, 30, 60, 90, 120, 150}, {true, true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    PageRestarts restarts;
    const auto start = PageRestarts::Clock::time_point{} + seconds(1000);
    std::vector<bool> loaded;
    for (int at : c.ends) loaded.push_back(restarts.allow(start + seconds(at)));
    EXPECT_EQ(loaded, c.loaded) << c.name;
  }
}

}  // namespace
}  // namespace hw::platform
