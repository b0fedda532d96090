// Reading a whole file for a page, and the operating system's error texts:
// shared by the window layer and the records, which may both include text/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace hw {

// The operating system's error text: "{description} (os error {number})".
std::string os_error_text(int error_number);

// The most a page may read from one file: room for the largest texts it
// opens (templates, imports), and still a bound. A backup file is read in
// windows instead (FileWindows), however large the export wrote it.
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

// As read_whole_file, for a file that may hold at most `limit` bytes (below
// kReadLimit): a larger one is refused before a byte of it is read, with a
// text that names its size and the bound ("The file is 22.9 MiB, more than
// the 2 MiB allowed").
ReadResult read_whole_file(const std::string& path, long long limit);

// A size for people: "512 bytes", "1.5 KiB", "22.9 MiB", rounded up to a
// tenth, so that a size above a bound never reads as the bound itself.
std::string size_text(long long bytes);

// A regular file of at most `limit` bytes read a window at a time, for a text
// too large to hold whole beside what is made of it. It is opened as
// read_whole_file opens it (through a symbolic link to a regular file, as the
// open dialog hands it over); its size is taken then, and a file that shrinks
// while it is read fails the read.
class FileWindows {
 public:
  FileWindows(const std::string& path, long long limit);
  FileWindows(const FileWindows&) = delete;
  FileWindows& operator=(const FileWindows&) = delete;
  ~FileWindows();

  // The failure's text when the file could not be opened; nothing else works then.
  const std::string& error() const { return error_; }
  std::size_t size() const { return size_; }

  // The file's bytes from `at` on, at least `least` of them where the file
  // holds them; valid until the next call. Throws std::runtime_error with the
  // failure's text.
  std::string_view from(std::size_t at, std::size_t least);

 private:
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
  std::string error_;
  std::string buffer_;     // the bytes from base_ on
  std::size_t base_ = 0;
};

}  // namespace hw
