#include "core/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace hw {
namespace {

struct Place {
  std::string dir;   // "." for a bare name
  std::string name;  // empty for a path that names a folder ("a/")
};

Place place_of(const std::string& path) {
  const std::filesystem::path p(path);
  std::string dir = p.parent_path().string();
  return {dir.empty() ? "." : dir, p.filename().string()};
}

void sync_folder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

WholeFile::WholeFile(const std::string& path) : path_(path) {
  // A path with a NUL byte names no file the system could open.
  if (path.find('\0') != std::string::npos) throw OsError(EINVAL);
  const Place place = place_of(path);
  if (place.name.empty() || place.name == "." || place.name == "..") throw OsError(EISDIR);
  remove_stale_partials(place.dir, place.name);
  struct stat target{};
  const bool keep_mode = ::lstat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);

  static uint64_t counter = 0;
  for (int attempt = 0;; ++attempt) {
    const uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (size_t i = 0; i < suffix.size(); ++i) suffix[i] = kHex[(seed >> (4 * i)) & 0xf];
    partial_ = (std::filesystem::path(place.dir) / ("." + place.name + std::string(kPartialMark) + suffix)).string();
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt >= 16) {
      const int error = errno;
      partial_.clear();
      throw OsError(error);
    }
  }
  // Held while the file is written, so that no other run takes it for a stale one.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (keep_mode) ::fchmod(fd_, target.st_mode & 07777);
}

WholeFile::~WholeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!partial_.empty()) ::unlink(partial_.c_str());
}

void WholeFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OsError(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void WholeFile::commit() {
  if (::fsync(fd_) != 0) throw OsError(errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) throw OsError(errno);
  if (::rename(partial_.c_str(), path_.c_str()) != 0) throw OsError(errno);
  partial_.clear();
  // The rename itself reaches the disk with the folder.
  sync_folder(place_of(path_).dir);
}

std::optional<std::string> write_whole_file(const std::string& path, std::string_view bytes) {
  try {
    WholeFile file(path);
    file.write(bytes);
    file.commit();
  } catch (const OsError& error) {
    return error.what();
  }
  return std::nullopt;
}

void remove_stale_partials(const std::string& dir, std::string_view name_prefix) {
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  const int dir_fd = ::dirfd(listing);
  const std::string hidden_prefix = std::string(".").append(name_prefix);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(hidden_prefix) || name.find(kPartialMark) == std::string_view::npos) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held{}, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(listing);
}

}  // namespace hw
