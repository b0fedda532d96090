#include "core/window_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/test_support.h"

namespace hw {
namespace {

using Calls = std::vector<std::string>;

TEST(OpenMiniTimer, ShowsThenFocuses) {
  test::FakeWindows host;
  EXPECT_EQ(open_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer", "focus:mini-timer"}));
  EXPECT_TRUE(host.visible.count("mini-timer"));

  // Already visible: shown again and focused, still null.
  host.calls.clear();
  EXPECT_EQ(open_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer", "focus:mini-timer"}));
}

TEST(OpenMiniTimer, FailuresAndMissingWindow) {
  test::FakeWindows host;
  host.fail["show:mini-timer"] = "cannot show";
  EXPECT_EQ(open_mini_timer(host), "cannot show");
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer"}));  // no focus after a failed show

  test::FakeWindows focus_fails;
  focus_fails.fail["focus:mini-timer"] = "no focus";
  EXPECT_EQ(open_mini_timer(focus_fails), std::nullopt);

  test::FakeWindows none;
  none.windows = {"main"};
  EXPECT_EQ(open_mini_timer(none), std::nullopt);
  EXPECT_TRUE(none.calls.empty());
}

TEST(CloseMiniTimer, HidesItThenShowsAndFocusesMain) {
  test::FakeWindows host;
  host.visible.insert("mini-timer");
  EXPECT_EQ(close_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer", "show:main", "focus:main"}));
  EXPECT_FALSE(host.visible.count("mini-timer"));

  // Already hidden: the main window is still shown and focused.
  host.calls.clear();
  EXPECT_EQ(close_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer", "show:main", "focus:main"}));
}

TEST(CloseMiniTimer, HideFailureStopsBeforeTheMainWindow) {
  test::FakeWindows host;
  host.fail["hide:mini-timer"] = "cannot hide";
  EXPECT_EQ(close_mini_timer(host), "cannot hide");
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer"}));
}

TEST(CloseMiniTimer, MainWindowFailuresAndMissingWindowsAreIgnored) {
  test::FakeWindows host;
  host.fail["show:main"] = "x";
  host.fail["focus:main"] = "y";
  EXPECT_EQ(close_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer", "show:main", "focus:main"}));

  test::FakeWindows none;
  none.windows.clear();
  EXPECT_EQ(close_mini_timer(none), std::nullopt);
  EXPECT_TRUE(none.calls.empty());
}

TEST(QuitApp, AsksForExitCodeZero) {
  test::FakeWindows host;
  EXPECT_EQ(quit_app(host), std::nullopt);
  EXPECT_EQ(host.exit_code, 0);
  EXPECT_EQ(host.calls, (Calls{"exit"}));
}

TEST(GetPlatform, IsLinux) { EXPECT_EQ(get_platform(), "linux"); }

}  // namespace
}  // namespace hw
