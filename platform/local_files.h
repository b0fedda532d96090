// The requests of the local-file scheme (see LocalFileScheme in config.h):
// which path one names, and the file it may be answered with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/config.h"

namespace hw::platform {

// The absolute path that `uri` of `scheme` names ("<scheme>://localhost/..."),
// percent-decoded, without query or fragment; nothing for another scheme or
// host, a malformed address or an encoded NUL.
std::optional<std::string> local_file_path(std::string_view uri, std::string_view scheme);

// Opens the absolute `path` with `flags` (O_RDONLY and the like) following no
// link anywhere in it, neither a folder's nor the file's own: the descriptor,
// or -1 with errno set (ELOOP or ENOTDIR for a link on the way).
int open_without_links(const std::string& path, int flags);

// The same by a walk from "/", one name at a time, each folder opened without
// following a link: what open_without_links does where the kernel cannot
// resolve a whole path without links.
int open_without_links_by_walk(const std::string& path, int flags);

// A file opened read-only, with the type its first bytes show; the descriptor
// closes with it.
class OpenedFile {
 public:
  OpenedFile(int fd, std::int64_t size, std::string type = {}) : fd_(fd), size_(size), type_(std::move(type)) {}
  OpenedFile(OpenedFile&& other) noexcept : fd_(other.release()), size_(other.size_), type_(std::move(other.type_)) {}
  OpenedFile& operator=(OpenedFile&&) = delete;
  ~OpenedFile();
  int fd() const { return fd_; }
  std::int64_t size() const { return size_; }
  const std::string& type() const { return type_; }
  // Hands the descriptor over to the caller.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
  std::int64_t size_;
  std::string type_;
};

// The file a request may be answered with: its path admitted by the scheme,
// reached through no link, a regular file whose first bytes show one of the
// scheme's types, opened for reading only; nothing otherwise.
std::optional<OpenedFile> open_local_file(std::string_view uri, const LocalFileScheme& scheme);

}  // namespace hw::platform
