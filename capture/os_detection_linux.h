// The Linux desktop queries: idle time over the session bus (through the gdbus
// tool) and the scan of the user's running applications, with their icons from
// desktop entries. Nothing here touches the database or keeps state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"

namespace hw {

// Desktop entries and icon files are read only when they are regular files of at
// most this many bytes: they are read whole, on the main thread, at every check.
inline constexpr std::size_t kMaxDesktopFileBytes = std::size_t{4} << 20;

// The time both idle queries of one call share.
inline constexpr std::chrono::milliseconds kIdleQueryBudget{2000};

// What one gdbus call gave: a number, nothing, or no answer before the deadline
// (the child was then killed and reaped).
struct BusNumber {
  std::optional<uint64_t> value;
  bool timed_out = false;
};

// Runs `gdbus call --session --dest DEST --object-path PATH --method INTERFACE.METHOD`
// (found through PATH, without a shell) and reads the first "uint64 " number of
// its output, or the first "uint32 " one when no "uint64 " occurs.
BusNumber gdbus_query_u64(std::string_view destination, std::string_view object_path, std::string_view interface,
                          std::string_view method, std::chrono::steady_clock::time_point deadline);

// The number that gdbus output `text` carries, as gdbus_query_u64 reads it.
std::optional<uint64_t> parse_gdbus_number(std::string_view text);

// Seconds since the user's last input: Mutter's idle monitor (milliseconds), else
// the freedesktop screen saver (seconds), else 0; 0 as well when the two queries
// together run longer than kIdleQueryBudget.
uint64_t idle_seconds();

// The user's running applications, one per executable, sorted by display name.
std::vector<RunningApp> scan_running_apps();

// The running applications that count as visible windows: installed in an
// application location or launched by a desktop entry, and not a command-line tool.
std::vector<RunningApp> visible_windows();

// "foo-bin" -> "Foo", "my_cool-app" -> "My Cool App".
std::string display_name_from_exe(std::string_view exe_name);

// "data:image/png;base64,..." for a non-empty .png or .svg file, else nothing.
std::optional<std::string> icon_data_url(const std::string& path);

}  // namespace hw
