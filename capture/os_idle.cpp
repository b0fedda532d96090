// The idle time, asked of the session bus through the gdbus tool.
#include <sys/wait.h>

#include "capture/os_detection_linux.h"
#include "capture/os_detection_parts.h"
#include "core/spawn.h"
#include "text/utf8.h"

namespace hw {

using Clock = std::chrono::steady_clock;
using detection::trim;

std::optional<uint64_t> parse_gdbus_number(std::string_view output) {
  const std::string decoded = valid_utf8(output);
  const std::string_view text = trim(decoded);
  size_t at = text.find("uint64 ");
  if (at == std::string_view::npos) at = text.find("uint32 ");
  if (at == std::string_view::npos) return std::nullopt;
  at += 7;
  size_t end = at;
  uint64_t value = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    const auto digit = static_cast<uint64_t>(text[end] - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++end;
  }
  if (end == at) return std::nullopt;
  return value;
}

BusNumber gdbus_query_u64(std::string_view destination, std::string_view object_path, std::string_view interface,
                          std::string_view method, Clock::time_point deadline) {
  const std::vector<std::string> args = {"gdbus", "call", "--session", "--dest", std::string(destination),
                                         "--object-path", std::string(object_path), "--method",
                                         std::string(interface) + "." + std::string(method)};
  const ChildOutput child = run_child(args, deadline);
  BusNumber result;
  if (child.end == ChildOutput::End::TimedOut) {
    result.timed_out = true;
    return result;
  }
  if (child.end != ChildOutput::End::Exited || !WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0 ||
      child.out_too_long)
    return result;
  result.value = parse_gdbus_number(child.out);
  return result;
}

uint64_t idle_seconds() {
  const Clock::time_point deadline = Clock::now() + kIdleQueryBudget;
  const BusNumber mutter = gdbus_query_u64("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", "GetIdletime", deadline);
  if (mutter.timed_out) return 0;
  if (mutter.value) return *mutter.value / 1000;  // milliseconds
  const BusNumber saver = gdbus_query_u64("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", "GetSessionIdleTime", deadline);
  if (saver.timed_out) return 0;
  return saver.value.value_or(0);  // seconds already
}

}  // namespace hw
