#include "core/window_commands.h"

namespace hw {

namespace {
constexpr const char* kMain = "main";
constexpr const char* kMiniTimer = "mini-timer";
}  // namespace

std::optional<std::string> open_mini_timer(WindowHost& windows) {
  if (!windows.has_window(kMiniTimer)) return std::nullopt;
  if (auto error = windows.show(kMiniTimer)) return error;
  (void)windows.focus(kMiniTimer);  // a failed focus is not reported
  return std::nullopt;
}

std::optional<std::string> close_mini_timer(WindowHost& windows) {
  if (windows.has_window(kMiniTimer)) {
    if (auto error = windows.hide(kMiniTimer)) return error;
  }
  if (windows.has_window(kMain)) {
    (void)windows.show(kMain);
    (void)windows.focus(kMain);
  }
  return std::nullopt;
}

std::optional<std::string> quit_app(WindowHost& windows) {
  windows.exit(0);
  return std::nullopt;
}

std::string get_platform() { return "linux"; }

}  // namespace hw
