#include "platform/window_state.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/errno_signals.h"

namespace hw::platform {
namespace {

TEST(WindowState, RoundTripsThroughItsFile) {
  SavedWindows windows;
  windows["main"] = {1000, 700, -20, 40, true, true, false, false, false};
  windows["other"] = {300, 80, 0, 0, false, false, false, true, true};
  const SavedWindows back = parse_saved_windows(saved_windows_json(windows));
  ASSERT_EQ(back.size(), 2u);
  const SavedWindow& m = back.at("main");
  EXPECT_EQ(m.width, 1000);
  EXPECT_EQ(m.height, 700);
  EXPECT_EQ(m.x, -20);
  EXPECT_EQ(m.y, 40);
  EXPECT_TRUE(m.has_position);
  EXPECT_TRUE(m.maximized);
  EXPECT_FALSE(m.fullscreen);
  EXPECT_FALSE(m.visible);
  EXPECT_FALSE(m.decorated);
  EXPECT_FALSE(back.at("other").has_position);
}

TEST(WindowState, ABrokenFileOrEntryRestoresNothingOfIt) {
  for (const char* text : {"", "not json", "[]", "{\"main\": 5}"}) {
    EXPECT_TRUE(parse_saved_windows(text).empty()) << text;
  }
  const char* text = R"({
    "good": {"width": 800, "height": 600, "maximized": false, "fullscreen": false, "visible": true, "decorated": false},
    "zero": {"width": 0, "height": 600, "maximized": false, "fullscreen": false, "visible": true, "decorated": false},
    "text": {"width": "800", "height": 600, "maximized": false, "fullscreen": false, "visible": true, "decorated": false},
    "huge": {"width": 99999999, "height": 600, "maximized": false, "fullscreen": false, "visible": true, "decorated": false},
    "partial": {"width": 800, "height": 600}
  })";
  const SavedWindows parsed = parse_saved_windows(text);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_TRUE(parsed.count("good"));
  EXPECT_FALSE(parsed.at("good").has_position);
}

// A saved size read while a signal leaves errno set is still an integer, so
// the window is restored (here each of many windows, while a second thread
// signals the reader without pause).
TEST(WindowState, SizesStayIntegersWhileASignalSetsErrno) {
  constexpr int kWindows = 50000;
  std::string text = "{";
  for (int i = 0; i < kWindows; ++i) {
    text += "\"w" + std::to_string(i) + "\": {\"width\": " + std::to_string(800 + i % 256) +
            R"(, "height": 600, "x": -20, "y": 40, "maximized": false, "fullscreen": false, "visible": true, "decorated": true},)";
  }
  text.back() = '}';
  const SavedWindows parsed = test::while_signals_set_errno([&] { return parse_saved_windows(text); });
  ASSERT_EQ(parsed.size(), size_t{kWindows});
  EXPECT_EQ(parsed.at("w511").width, 1055);
  EXPECT_TRUE(parsed.at("w511").has_position);
}

TEST(WindowState, APositionIsRestoredOnlyOnAMonitorThatStillShowsIt) {
  const std::vector<ScreenRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  auto at = [](int x, int y) { return SavedWindow{1200, 800, x, y, true}; };
  EXPECT_TRUE(position_on_screen(at(100, 100), monitors));
  EXPECT_TRUE(position_on_screen(at(2500, 900), monitors));      // on the second monitor
  EXPECT_TRUE(position_on_screen(at(-1100, 0), monitors));       // mostly off the left edge, its corner still shows
  EXPECT_FALSE(position_on_screen(at(-1180, 0), monitors));      // only 20 pixels left
  EXPECT_FALSE(position_on_screen(at(3300, 100), monitors));     // right of every monitor
  EXPECT_FALSE(position_on_screen(at(2000, 1000), monitors));    // below the second, shorter monitor
  EXPECT_FALSE(position_on_screen(at(100, -40), monitors));      // the title area above the screen
  EXPECT_FALSE(position_on_screen(at(100, 100), {}));
  SavedWindow no_position = at(0, 0);
  no_position.has_position = false;
  EXPECT_FALSE(position_on_screen(no_position, monitors));
}

}  // namespace
}  // namespace hw::platform
