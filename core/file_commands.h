// Writing a file of bytes that the page produced (invoice and report PDFs,
// the entries CSV) to a path the user chose in a save dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/window_host.h"

namespace hw {

// The operating system's error text: "{description} (os error {number})".
std::string os_error_text(int error_number);

// Creates or truncates the file at `path` (permission bits 0666 before the
// umask; no folder is created) and writes `data`. nullopt on success, else
// the operating system's error text; a failure while writing may leave a
// partly written file.
std::optional<std::string> write_bytes(const std::string& path, std::span<const std::uint8_t> data);

// save_binary_file: writes only to a path that `windows` says the user chose
// in a save dialog during this run; anything else is refused and nothing is written.
std::optional<std::string> save_binary_file(WindowHost& windows, const std::string& path,
                                            std::span<const std::uint8_t> data);

}  // namespace hw
