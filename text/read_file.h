// Reading a whole file for a page, and the operating system's error texts:
// shared by the window layer and the records, which may both include text/.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

namespace hw {

// The operating system's error text: "{description} (os error {number})".
std::string os_error_text(int error_number);

// The most a page may read from one file: room for the export of about a
// million entries, which the restore reads back, and still a bound.
inline constexpr long long kReadLimit = 256LL << 20;

// Makes the pages of a new buffer present before it is written, in one call
// where the system offers it: a large buffer filled a page at a time costs a
// fault per page.
void prefault(char* data, std::size_t size);

// The content of a file, or the error text of the failure.
using ReadResult = std::variant<std::string, std::string>;

// The whole content of a regular file of at most kReadLimit bytes (index 0),
// or the error text (index 1). The file is opened without waiting (a named
// pipe would block the window until something wrote to it) and its kind and
// size are checked before a byte is read; a file that grows while it is read
// stops at the bound too.
ReadResult read_whole_file(const std::string& path);

}  // namespace hw
