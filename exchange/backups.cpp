#include "exchange/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/whole_file.h"
#include "exchange/backup_document.h"
#include "model/json.h"
#include "text/read_file.h"
#include "text/utf8.h"

namespace hw::exchange {
namespace {

constexpr std::string_view kPrefix = "hourwick-backup-";
// The extension as a path's: the part after the last ".", none for a name
// whose only "." leads it.
std::string_view extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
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

// The document in `layout` written to `path` through a partial file (a
// WholeFile) renamed over it only when it is whole: a failure at any point
// leaves the file that was there as it was. Throws the failure's text.
void write_document_file(Database& db, Layout layout, const std::string& path) {
  WholeFile file(path);
  std::string chunk;
  write_backup_document(db, layout, chunk, [&](std::string& text) {
    file.write(text);
    text.clear();
  });
  file.write(chunk);
  file.commit();
}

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

// The Data tab's export, written here as the page would write the document it
// was answered (two-space indent, numbers as JavaScript writes them): the
// document never travels to the page and back. Only a path the user chose in
// a save dialog is written, through a partial file renamed over it when whole.
Answer export_data_file(CommandContext& ctx, const std::string& path) {
  if (auto refused = ctx.windows.check_write_path(path)) return Answer::error(*refused);
  if (path.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  try {
    write_document_file(ctx.db(), Layout::PageExport, path);
  } catch (const std::exception& error) {
    return Answer::error(error.what());
  }
  return Answer::null();
}

// The document goes straight into a partial file beside the backup (a
// WholeFile), renamed over it only when it is whole: a failure at any point
// leaves the day's earlier backup as it was.
Answer auto_backup(CommandContext& ctx, const std::string& backup_dir) {
  if (backup_dir.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  const std::string name = backup_file_name(std::time(nullptr));
  const std::string path = (std::filesystem::path(backup_dir) / name).string();
  remove_stale_partials(backup_dir, kPrefix);
  try {
    write_document_file(ctx.db(), Layout::Pretty, path);
  } catch (const std::exception& error) {
    return Answer::error(error.what());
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
    // Only what delete_backup_file would remove: a regular file, not a link or a folder.
    if (::fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) continue;
    if (status.st_mtim.tv_sec < 0) continue;
    const std::string raw(name);
    found.push_back({static_cast<uint64_t>(status.st_mtim.tv_sec), static_cast<uint64_t>(status.st_size),
                     valid_utf8(raw), valid_utf8((std::filesystem::path(backup_dir) / raw).string())});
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

// Only a backup of the backup folder that the settings name: a path written
// from the root whose folder is that folder (the same folder once both are
// resolved, so ".." and linked folders lead nowhere else) and whose file is a
// regular one (not a link) with a backup's name, as list_backup_files lists
// them. The file is removed through the folder opened here, so a folder
// swapped in meanwhile is not reached. Anything else is refused with its path.
Answer delete_backup_file(CommandContext& ctx, const std::string& path) {
  if (path.find('\0') != std::string::npos) return Answer::error(os_error_text(EINVAL));
  const std::string shown = valid_utf8(path);
  auto refused = [&](const std::string& why) { return Answer::error("Refused to delete " + shown + ": " + why); };
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/') return refused("not a path from the root folder");
  const std::string name = path.substr(slash + 1);
  if (!is_backup_name(name)) return refused("not a backup file (hourwick-backup-*.json)");

  Statement setting = ctx.db().prepare("SELECT value FROM settings WHERE key = 'backup_path'");
  const std::string folder = setting.step() && !setting.is_null(0) ? setting.get_text(0) : "";
  if (folder.empty() || folder[0] != '/' || folder.find('\0') != std::string::npos) {
    return refused("no backup folder is set");
  }
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct Folder {
    int fd;
    struct stat status{};
    explicit Folder(const std::string& dir) : fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
      if (fd >= 0 && ::fstat(fd, &status) != 0) {
        ::close(fd);
        fd = -1;
      }
    }
    ~Folder() {
      if (fd >= 0) ::close(fd);
    }
  };
  const Folder backups(folder), given(parent);
  if (backups.fd < 0 || given.fd < 0 || backups.status.st_dev != given.status.st_dev ||
      backups.status.st_ino != given.status.st_ino) {
    return refused("not a file of the backup folder " + valid_utf8(folder));
  }
  struct stat status{};
  if (::fstatat(backups.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return Answer::error(os_error_text(errno));
  if (S_ISLNK(status.st_mode)) return refused("a symbolic link, not a backup file");
  if (!S_ISREG(status.st_mode)) return refused("not a regular file");
  if (::unlinkat(backups.fd, name.c_str(), 0) != 0) return Answer::error(os_error_text(errno));
  return Answer::null();
}

}  // namespace hw::exchange
