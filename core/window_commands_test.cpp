#include "core/window_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace hw {
namespace {

// Records every call; windows, failures and visibility are set per test.
class FakeWindowHost : public WindowHost {
 public:
  std::set<std::string> windows{"main", "mini-timer"};
  std::set<std::string> visible{"main"};
  std::map<std::string, std::string> fail;  // "show:mini-timer" -> error text
  std::vector<std::string> calls;
  std::optional<int> exit_code;

  bool has_window(std::string_view label) override { return windows.count(std::string(label)) > 0; }
  std::optional<std::string> show(std::string_view label) override { return act("show", label, true); }
  std::optional<std::string> hide(std::string_view label) override { return act("hide", label, false); }
  std::optional<std::string> focus(std::string_view label) override { return act("focus", label, std::nullopt); }
  void exit(int code) override {
    calls.push_back("exit");
    exit_code = code;
  }

 private:
  std::optional<std::string> act(const std::string& what, std::string_view label, std::optional<bool> shown) {
    const std::string call = what + ":" + std::string(label);
    calls.push_back(call);
    if (auto it = fail.find(call); it != fail.end()) return it->second;
    if (shown) {
      if (*shown) visible.insert(std::string(label));
      else visible.erase(std::string(label));
    }
    return std::nullopt;
  }
};

using Calls = std::vector<std::string>;

TEST(OpenMiniTimer, ShowsThenFocuses) {
  FakeWindowHost host;
  EXPECT_EQ(open_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer", "focus:mini-timer"}));
  EXPECT_TRUE(host.visible.count("mini-timer"));

  // Already visible: shown again and focused, still null.
  host.calls.clear();
  EXPECT_EQ(open_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer", "focus:mini-timer"}));
}

TEST(OpenMiniTimer, FailuresAndMissingWindow) {
  FakeWindowHost host;
  host.fail["show:mini-timer"] = "cannot show";
  EXPECT_EQ(open_mini_timer(host), "cannot show");
  EXPECT_EQ(host.calls, (Calls{"show:mini-timer"}));  // no focus after a failed show

  FakeWindowHost focus_fails;
  focus_fails.fail["focus:mini-timer"] = "no focus";
  EXPECT_EQ(open_mini_timer(focus_fails), std::nullopt);

  FakeWindowHost none;
  none.windows = {"main"};
  EXPECT_EQ(open_mini_timer(none), std::nullopt);
  EXPECT_TRUE(none.calls.empty());
}

TEST(CloseMiniTimer, HidesItThenShowsAndFocusesMain) {
  FakeWindowHost host;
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
  FakeWindowHost host;
  host.fail["hide:mini-timer"] = "cannot hide";
  EXPECT_EQ(close_mini_timer(host), "cannot hide");
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer"}));
}

TEST(CloseMiniTimer, MainWindowFailuresAndMissingWindowsAreIgnored) {
  FakeWindowHost host;
  host.fail["show:main"] = "x";
  host.fail["focus:main"] = "y";
  EXPECT_EQ(close_mini_timer(host), std::nullopt);
  EXPECT_EQ(host.calls, (Calls{"hide:mini-timer", "show:main", "focus:main"}));

  FakeWindowHost none;
  none.windows.clear();
  EXPECT_EQ(close_mini_timer(none), std::nullopt);
  EXPECT_TRUE(none.calls.empty());
}

TEST(QuitApp, AsksForExitCodeZero) {
  FakeWindowHost host;
  EXPECT_EQ(quit_app(host), std::nullopt);
  EXPECT_EQ(host.exit_code, 0);
  EXPECT_EQ(host.calls, (Calls{"exit"}));
}

TEST(GetPlatform, IsLinux) { EXPECT_EQ(get_platform(), "linux"); }

}  // namespace
}  // namespace hw
