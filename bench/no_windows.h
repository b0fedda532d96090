// The window host of the benchmarks: the commands run headless, as in the runner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/window_host.h"

namespace hw::bench {

class NoWindows : public WindowHost {
 public:
  bool has_window(std::string_view) override { return false; }
  std::optional<std::string> show(std::string_view) override { return "no window"; }
  std::optional<std::string> hide(std::string_view) override { return "no window"; }
  std::optional<std::string> focus(std::string_view) override { return "no window"; }
  void exit(int) override {}
  bool headless() const override { return true; }
};

}  // namespace hw::bench
