// Writing a file of bytes that the page produced (invoice and report PDFs,
// the entries CSV) to a path the user chose in a save dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/window_host.h"

namespace hw {

// save_binary_file: writes only to a path that `windows` says the user chose
// in a save dialog during this run; anything else is refused and nothing is
// written. The file is written whole (write_whole_file): nullopt on success,
// else the operating system's error text.
std::optional<std::string> save_binary_file(WindowHost& windows, const std::string& path,
                                            std::span<const std::uint8_t> data);

// The bytes of base64 text (the standard alphabet, padded as btoa pads it),
// or nullopt when the text is not such.
std::optional<std::string> base64_bytes(std::string_view text);

}  // namespace hw
