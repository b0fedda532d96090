// Writing a whole file so that it is either written completely or not at all:
// the bytes go into a hidden partial file beside the target, which is flushed
// to disk and renamed over the target only when it is complete. A failure at
// any point leaves an earlier file at the target as it was, and a symbolic
// link found at the target is replaced by the file, never followed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/read_file.h"

namespace hw {

// A failure of the operating system, its what() the text of os_error_text.
class OsError : public std::runtime_error {
 public:
  explicit OsError(int error) : std::runtime_error(os_error_text(error)) {}
};

// The mark in a partial file's name: "." <target name> ".partial-" <random>.
inline constexpr std::string_view kPartialMark = ".partial-";

// One file being written. The partial file is created (exclusively, locked, with
// the bits 0666 before the umask, or the target's own bits when the target is a
// regular file) by the constructor; a WholeFile that is destroyed without
// commit() removes it again.
class WholeFile {
 public:
  // Throws OsError when the partial file cannot be created (a missing folder,
  // say); no folder is created.
  explicit WholeFile(const std::string& path);
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  // Appends bytes; throws OsError.
  void write(std::string_view bytes);
  // Flushes the bytes to disk and renames the file over the target, then
  // flushes the folder; throws OsError (the target untouched) on failure.
  void commit();

 private:
  std::string path_, partial_;
  int fd_ = -1;
};

// Writes `bytes` as the whole content of `path` through a WholeFile. nullopt on
// success, else the operating system's error text.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes);

// Removes the partial files in `dir` whose names start with "." `name_prefix`
// and that no running writer holds locked: what killed runs left behind.
void remove_stale_partials(const std::string& dir, std::string_view name_prefix);

}  // namespace hw
