#include "exchange/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <new>

#include "core/file_commands.h"
#include "exchange/backup_document.h"
#include "model/json.h"

namespace hw::exchange {
namespace {

constexpr std::string_view kPrefix = "hourwick-backup-";
// A backup being written: "." kPrefix <date> ".json" kPartial <random>. Hidden,
// and its extension is not "json", so it is never listed as a backup.
constexpr std::string_view kPartial = ".partial-";

class OsError : public std::runtime_error {
 public:
  explicit OsError(int error) : std::runtime_error(os_error_text(error)) {}
};

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD (one for each
// maximal part of a sequence that could have been valid).
std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c < 0x80) length = 1;
    else if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    size_t valid = length == 0 ? 0 : 1;  // bytes of the sequence that fit so far
    while (valid > 0 && valid < length && i + valid < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + valid]);
      const unsigned char lo = valid == 1 ? low : 0x80, hi = valid == 1 ? high : 0xBF;
      if (next < lo || next > hi) break;
      ++valid;
    }
    if (length > 0 && valid == length) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      i += std::max<size_t>(valid, 1);
    }
  }
  return out;
}

// The extension as a path's: the part after the last ".", none for a name
// whose only "." leads it.
std::string_view extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OsError(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Removes what killed runs left behind: partial backups that no running
// backup holds locked.
void remove_stale_partials(const std::string& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return;
  const int dir_fd = ::dirfd(listing);
  const std::string hidden_prefix = "." + std::string(kPrefix);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(hidden_prefix) || name.find(kPartial) == std::string_view::npos) continue;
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

// A new partial file in `dir`, created exclusively and locked while it is written.
int create_partial(const std::string& dir, const std::string& final_name, std::string& partial_path) {
  static uint64_t counter = 0;
  for (int attempt = 0;; ++attempt) {
    const uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull);
    char suffix[17];
    static const char* kHex = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) suffix[i] = kHex[(seed >> (4 * i)) & 0xf];
    suffix[16] = '\0';
    partial_path = (std::filesystem::path(dir) / ("." + final_name + std::string(kPartial) + suffix)).string();
    const int fd = ::open(partial_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST || attempt >= 16) throw OsError(errno);
  }
}

// Makes the pages of a new buffer present before it is written, in one call
// (where the system offers it).
void prefault(char* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

// Text kept in anonymous mappings while it is written, then copied once into
// one string, each mapping returned to the system as soon as it is copied: the
// answer's memory grows by about its own size, where a string that doubles its
// buffer as it grows would briefly hold two and a half times as much.
class MappedText {
 public:
  MappedText() = default;
  MappedText(const MappedText&) = delete;
  ~MappedText() {
    for (const Region& region : regions_) ::munmap(region.data, kRegion);
  }

  void append(std::string_view text) {
    while (!text.empty()) {
      if (regions_.empty() || regions_.back().used == kRegion) {
        // Filled in one go: a page at a time costs a fault per page.
        void* data = ::mmap(nullptr, kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (data == MAP_FAILED) throw std::bad_alloc();
        regions_.push_back({static_cast<char*>(data), 0});
      }
      Region& region = regions_.back();
      const size_t n = std::min(text.size(), kRegion - region.used);
      std::memcpy(region.data + region.used, text.data(), n);
      region.used += n;
      size_ += n;
      text.remove_prefix(n);
    }
  }

  // The whole text, `tail` appended; the mappings are gone afterwards.
  std::string take(std::string_view tail) {
    std::string text;
    text.reserve(size_ + tail.size());
    for (Region& region : regions_) {
      prefault(text.data() + text.size(), region.used);
      text.append(region.data, region.used);
      ::munmap(region.data, kRegion);
    }
    regions_.clear();
    size_ = 0;
    text += tail;
    return text;
  }

 private:
  static constexpr size_t kRegion = size_t{8} << 20;
  struct Region {
    char* data;
    size_t used;
  };
  std::vector<Region> regions_;
  size_t size_ = 0;
};

}  // namespace

std::string backup_file_name(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return std::string(kPrefix) + date + ".json";
}

bool is_backup_name(std::string_view name) { return name.starts_with(kPrefix) && extension(name) == "json"; }

Answer export_data(CommandContext& ctx) {
  MappedText written;
  std::string chunk;
  write_backup_document(ctx.db(), Layout::Compact, chunk, [&](std::string& text) {
    written.append(text);
    text.clear();
  });
  return Answer::json(written.take(chunk));
}

// The document goes straight into a partial file beside the backup, which is
// flushed to disk and renamed over it only when it is whole: a failure at any
// point leaves the day's earlier backup as it was.
Answer auto_backup(CommandContext& ctx, const std::string& backup_dir) {
  if (backup_dir.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  const std::string name = backup_file_name(std::time(nullptr));
  const std::string path = (std::filesystem::path(backup_dir) / name).string();
  remove_stale_partials(backup_dir.empty() ? "." : backup_dir);

  std::string partial;
  int fd = -1;
  try {
    fd = create_partial(backup_dir, name, partial);
    std::string chunk;
    write_backup_document(ctx.db(), Layout::Pretty, chunk, [&](std::string& text) {
      write_all(fd, text);
      text.clear();
    });
    write_all(fd, chunk);
    if (::fsync(fd) != 0) throw OsError(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) throw OsError(errno);
    if (::rename(partial.c_str(), path.c_str()) != 0) throw OsError(errno);
  } catch (const std::exception& error) {
    if (fd >= 0) ::close(fd);
    if (!partial.empty()) ::unlink(partial.c_str());
    return Answer::error(error.what());
  }
  // The rename itself reaches the disk with the folder.
  const int dir_fd = ::open(backup_dir.empty() ? "." : backup_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return Answer::string(path);
}

Answer list_backup_files(CommandContext&, const std::string& backup_dir) {
  struct stat folder{};
  if (backup_dir.find('\0') != std::string::npos || ::stat(backup_dir.c_str(), &folder) != 0) return Answer::json("[]");
  DIR* listing = ::opendir(backup_dir.c_str());
  if (listing == nullptr) return Answer::error(os_error_text(errno));
  struct Info {
    uint64_t modified, size;
    std::string name, path;
  };
  std::vector<Info> found;
  const int dir_fd = ::dirfd(listing);
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !is_backup_name(name)) continue;
    struct stat status{};
    if (::fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (status.st_mtim.tv_sec < 0) continue;
    const std::string raw(name);
    found.push_back({static_cast<uint64_t>(status.st_mtim.tv_sec), static_cast<uint64_t>(status.st_size),
                     lossy_utf8(raw), lossy_utf8((std::filesystem::path(backup_dir) / raw).string())});
  }
  ::closedir(listing);
  std::stable_sort(found.begin(), found.end(), [](const Info& a, const Info& b) { return a.modified > b.modified; });
  JsonWriter out;
  out.begin_array();
  for (const Info& info : found) {
    out.begin_object();
    out.key("modified").unsigned_integer(info.modified);
    out.key("name").string(info.name);
    out.key("path").string(info.path);
    out.key("size").unsigned_integer(info.size);
    out.end_object();
  }
  out.end_array();
  return Answer::json(out.take());
}

// Only what list_backup_files would list: a regular file (not a link to one)
// with a backup file's name. Anything else is refused and left in place.
Answer delete_backup_file(CommandContext&, const std::string& path) {
  if (path.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  const std::string shown = lossy_utf8(path);
  if (!is_backup_name(file_name(path))) {
    return Answer::error("Refused to delete " + shown + ": not a backup file (hourwick-backup-*.json)");
  }
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0) return Answer::error(os_error_text(errno));
  if (S_ISLNK(status.st_mode)) return Answer::error("Refused to delete " + shown + ": a symbolic link, not a backup file");
  if (!S_ISREG(status.st_mode)) return Answer::error("Refused to delete " + shown + ": not a regular file");
  if (::unlink(path.c_str()) != 0) return Answer::error(os_error_text(errno));
  return Answer::null();
}

}  // namespace hw::exchange
