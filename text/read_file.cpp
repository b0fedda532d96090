#include "text/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace hw {
namespace {

ReadResult read_failure(std::string text) { return ReadResult(std::in_place_index<1>, std::move(text)); }

}  // namespace

std::string os_error_text(int error_number) {
  char buffer[256];
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

void prefault(char* data, std::size_t size) {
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

ReadResult read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return read_failure(os_error_text(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status{};
  if (::fstat(fd, &status) != 0) return read_failure(os_error_text(errno));
  if (!S_ISREG(status.st_mode)) return read_failure("Cannot read " + path + ": not a regular file");
  const std::string too_large = "Cannot read " + path + ": the file is larger than 256 MiB, the most a page may read";
  if (status.st_size > kReadLimit) return read_failure(too_large);
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  prefault(content.data(), content.capacity());
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return read_failure(os_error_text(errno));
    }
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > static_cast<std::size_t>(kReadLimit)) return read_failure(too_large);
  }
  return ReadResult(std::in_place_index<0>, std::move(content));
}

}  // namespace hw
