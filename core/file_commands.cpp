#include "core/file_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hw {

std::string os_error_text(int error_number) {
  char buffer[256];
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

std::optional<std::string> write_bytes(const std::string& path, std::span<const std::uint8_t> data) {
  // A path with a NUL byte names no file the system could open.
  if (path.find('\0') != std::string::npos) return os_error_text(EINVAL);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error_text(errno);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return os_error_text(error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return os_error_text(errno);
  return std::nullopt;
}

std::optional<std::string> save_binary_file(WindowHost& windows, const std::string& path,
                                            std::span<const std::uint8_t> data) {
  if (auto refused = windows.check_write_path(path)) return refused;
  return write_bytes(path, data);
}

}  // namespace hw
