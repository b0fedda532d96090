#include "platform/local_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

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

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) close(fd_);
}

std::optional<OpenedFile> open_local_file(std::string_view uri, const LocalFileScheme& scheme) {
  const std::optional<std::string> path = local_file_path(uri, scheme.name);
  if (!path || !scheme.allowed || !scheme.allowed(*path)) return std::nullopt;
  // Never waits on a pipe or a device: only a regular file is read. A link
  // (one put in the file's place after it was chosen) is not followed.
  const int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  OpenedFile file(fd, 0);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return OpenedFile(file.release(), static_cast<std::int64_t>(info.st_size));
}

}  // namespace hw::platform
