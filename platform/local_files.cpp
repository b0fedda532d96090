#include "platform/local_files.h"

#include <fcntl.h>
#include <glib.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/mime.h"

namespace hw::platform {

std::optional<std::string> local_file_path(std::string_view uri, std::string_view scheme) {
  const std::string text(uri);
  // Decoded as it is parsed; an encoded NUL makes it fail.
  g_autoptr(GUri) parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed || scheme.empty() || g_strcmp0(g_uri_get_scheme(parsed), std::string(scheme).c_str()) != 0 ||
      g_strcmp0(g_uri_get_host(parsed), "localhost") != 0 || g_uri_get_userinfo(parsed) || g_uri_get_port(parsed) != -1) {
    return std::nullopt;
  }
  const char* path = g_uri_get_path(parsed);
  if (!path || path[0] != '/') return std::nullopt;
  return std::string(path);
}

namespace {

// Closes `fd` keeping the errno of the failure being reported.
void close_keeping_errno(int fd) {
  const int saved = errno;
  close(fd);
  errno = saved;
}

// The first bytes of an open file, read without moving its offset.
std::array<unsigned char, kContentSignatureSize> head_of(int fd, std::size_t& length) {
  std::array<unsigned char, kContentSignatureSize> head{};
  length = 0;
  while (length < head.size()) {
    const ssize_t n = pread(fd, head.data() + length, head.size() - length, static_cast<off_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += static_cast<std::size_t>(n);
  }
  return head;
}

}  // namespace

int open_without_links(const std::string& path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW);
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return open_without_links_by_walk(path, flags);
}

int open_without_links_by_walk(const std::string& path, int flags) {
  // A path ending in "/" names a folder, never a file to read.
  if (path.empty() || path.front() != '/' || path.back() == '/') {
    errno = path.empty() || path.front() != '/' ? EINVAL : ENOTDIR;
    return -1;
  }
  int folder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t start = 1;
  while (folder >= 0) {
    const std::size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      const int fd = openat(folder, name.c_str(), flags | O_NOFOLLOW);
      close_keeping_errno(folder);
      return fd;
    }
    start = slash + 1;
    if (name.empty()) continue;
    // A link to a folder is opened as the link itself, which is no folder.
    const int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close_keeping_errno(folder);
    folder = next;
  }
  return -1;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<OpenedFile> open_local_file(std::string_view uri, const LocalFileScheme& scheme) {
  const std::optional<std::string> path = local_file_path(uri, scheme.name);
  if (!path || !scheme.allowed || !scheme.allowed(*path)) return std::nullopt;
  // Never waits on a pipe or a device: only a regular file is read. No link
  // is followed, not even one put in the place of a folder on the way after
  // the file was chosen.
  const int fd = open_without_links(*path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  OpenedFile file(fd, 0);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Served as what its bytes are, whatever its name says.
  std::size_t length = 0;
  const auto head = head_of(fd, length);
  const std::string_view type = mime_type_of_content(std::span<const unsigned char>(head.data(), length));
  if (type.empty() || std::find(scheme.types.begin(), scheme.types.end(), type) == scheme.types.end()) return std::nullopt;
  return OpenedFile(file.release(), static_cast<std::int64_t>(info.st_size), std::string(type));
}

}  // namespace hw::platform
