// What the commands need of the windows. The window layer implements it; the
// headless runner supplies one that has no windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hw {

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Whether a window with this label ("main" or "mini-timer") exists.
  virtual bool has_window(std::string_view label) = 0;
  // Each answers nullopt on success, or the error text of the failure.
  virtual std::optional<std::string> show(std::string_view label) = 0;
  virtual std::optional<std::string> hide(std::string_view label) = 0;
  virtual std::optional<std::string> focus(std::string_view label) = 0;
  // Asks the event loop to end with this exit code (an orderly exit).
  virtual void exit(int code) = 0;
  // True for the headless runner, which has no windows at all: commands that
  // need a window are refused there.
  virtual bool headless() const { return false; }
  // Whether the page may have a file written at `path`: nullopt when the user
  // chose that path in a save dialog during this run, else the refusal text.
  // Without dialogs nothing was ever chosen, so every path is refused.
  virtual std::optional<std::string> check_write_path(const std::string& path) {
    return "Not allowed to write " + path + ": only a file chosen in a save dialog can be written";
  }
  // Whether the user chose the file at `path` in an open dialog during this
  // run: nullopt when so, else the refusal text. Without dialogs nothing was
  // ever chosen, so every path is refused.
  virtual std::optional<std::string> check_read_path(const std::string& path) {
    return "Not allowed to read " + path + ": only a file chosen in an open dialog can be read";
  }
};

}  // namespace hw
