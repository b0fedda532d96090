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

// No windows, but every path counts as chosen in a save dialog and in an open
// dialog: the commands that write or read a file the user chose.
class AnyPathChosen final : public NoWindows {
 public:
  std::optional<std::string> check_write_path(const std::string&) override { return std::nullopt; }
  std::optional<std::string> check_read_path(const std::string&) override { return std::nullopt; }
};

}  // namespace hw::bench
