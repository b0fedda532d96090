// The requests of the local-file scheme (see LocalFileScheme in config.h):
// which path one names, and the file it may be answered with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/config.h"

namespace hw::platform {

// The absolute path that `uri` of `scheme` names ("<scheme>://localhost/..."),
// percent-decoded, without query or fragment; nothing for another scheme or
// host, a malformed address or an encoded NUL.
std::optional<std::string> local_file_path(std::string_view uri, std::string_view scheme);

// A file opened read-only; the descriptor closes with it.
class OpenedFile {
 public:
  OpenedFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  OpenedFile(OpenedFile&& other) noexcept : fd_(other.release()), size_(other.size_) {}
  OpenedFile& operator=(OpenedFile&&) = delete;
  ~OpenedFile();
  int fd() const { return fd_; }
  std::int64_t size() const { return size_; }
  // Hands the descriptor over to the caller.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
  std::int64_t size_;
};

// The file a request may be answered with: its path admitted by the scheme
// and a regular file (not a link to one), opened for reading only; nothing
// otherwise.
std::optional<OpenedFile> open_local_file(std::string_view uri, const LocalFileScheme& scheme);

}  // namespace hw::platform
