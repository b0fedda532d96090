#include "text/read_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hw {
namespace {

ReadResult read_failure(std::string text) { return ReadResult(std::in_place_index<1>, std::move(text)); }

// Opens a regular file to read without waiting (a named pipe would block the
// window until something wrote to it) and takes its status: its descriptor,
// or -1 with `error` set.
int open_regular(const std::string& path, struct stat& status, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = os_error_text(errno);
    return -1;
  }
  if (::fstat(fd, &status) != 0) {
    error = os_error_text(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = "Cannot read " + path + ": not a regular file";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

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

std::string size_text(long long bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const bool mib = bytes >= (1LL << 20);
  const long long unit = mib ? (1LL << 20) : 1024;
  const long long tenths = (bytes * 10 + unit - 1) / unit;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10) text += "." + std::to_string(tenths % 10);
  return text + (mib ? " MiB" : " KiB");
}

ReadResult read_whole_file(const std::string& path) { return read_whole_file(path, kReadLimit); }

ReadResult read_whole_file(const std::string& path, long long limit) {
  limit = std::min(limit, kReadLimit);
  struct stat status{};
  std::string error;
  const int fd = open_regular(path, status, error);
  if (fd < 0) return read_failure(std::move(error));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const auto too_large = [&](long long size) {
    if (limit == kReadLimit) return "Cannot read " + path + ": the file is larger than 256 MiB, the most a page may read";
    return "The file is " + size_text(size) + ", more than the " + size_text(limit) + " allowed";
  };
  if (status.st_size > limit) return read_failure(too_large(status.st_size));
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
    if (content.size() > static_cast<std::size_t>(limit)) return read_failure(too_large(static_cast<long long>(content.size())));
  }
  return ReadResult(std::in_place_index<0>, std::move(content));
}

FileWindows::FileWindows(const std::string& path, long long limit) : path_(path) {
  struct stat status{};
  fd_ = open_regular(path, status, error_);
  if (fd_ < 0) return;
  if (status.st_size > limit) {
    error_ = "Cannot read " + path + ": the file is larger than " + std::to_string(limit >> 30) + " GiB";
  } else {
    size_ = static_cast<std::size_t>(status.st_size);
  }
}

FileWindows::~FileWindows() {
  if (fd_ >= 0) ::close(fd_);
}

std::string_view FileWindows::from(std::size_t at, std::size_t least) {
  if (at >= size_) return {};
  least = std::clamp<std::size_t>(least, 1, size_ - at);
  const std::size_t end = base_ + buffer_.size();
  if (at >= base_ && at + least <= end) return std::string_view(buffer_).substr(at - base_);
  // What the buffer holds from `at` on stays; the rest is read, a larger step at a time.
  constexpr std::size_t kStep = std::size_t{1} << 20;
  const std::size_t want = std::min(std::max(least, kStep), size_ - at);
  std::size_t kept = 0;
  if (at >= base_ && at < end) {
    kept = end - at;
    buffer_.erase(0, at - base_);
  }
  buffer_.resize(want);
  base_ = at;
  while (kept < want) {
    const ssize_t n = ::pread(fd_, buffer_.data() + kept, want - kept, static_cast<off_t>(at + kept));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(os_error_text(errno));
    if (n == 0) throw std::runtime_error("Cannot read " + path_ + ": the file changed while it was read");
    kept += static_cast<std::size_t>(n);
  }
  return buffer_;
}

}  // namespace hw
