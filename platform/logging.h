// The process-wide log writer for GLib and every library that logs through it
// (GTK, WebKitGTK's UI side). Records go to standard error; by default only
// errors pass. The filter is a list separated by commas: a bare level sets the
// default, "domain=level" sets it for one log domain ("warn,Gtk=debug").
// Levels: off, error, warn (warning), info, debug (trace).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::platform {

enum class LogLevel { Off, Error, Warn, Info, Debug };
enum class LogStyle { Auto, Always, Never };

struct LogFilter {
  LogLevel default_level = LogLevel::Error;
  std::vector<std::pair<std::string, LogLevel>> domains;  // the last matching entry wins

  LogLevel level_for(std::string_view domain) const;
  LogLevel most_verbose() const;
  // Whether a record is written: its level within its domain's, and not one of
  // the known messages of the toolkit about what the window layer does on
  // purpose (the empty title bar set on the shown main window).
  bool passes(LogLevel level, std::string_view domain, std::string_view message) const;
};

// Unknown words are skipped; no text at all gives errors only.
LogFilter parse_log_filter(std::optional<std::string_view> text);
// "always", "never", anything else (or nothing) "auto".
LogStyle parse_log_style(std::optional<std::string_view> text);

// Installs the writer for the whole process; call once, before anything logs.
void install_log_writer(LogFilter filter, LogStyle style);

}  // namespace hw::platform
