#include "platform/folder_guard.h"

#include <gio/gio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>
#include <utility>

namespace hw::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kAnswer[] = "shown\n";
constexpr milliseconds kRetryStep{50};

std::string error_text(int error) { return std::strerror(error); }

// An address in the abstract namespace (no file, no length limit of a path):
// the folder's device and inode, the same through every path or link to it.
struct Address {
  sockaddr_un address{};
  socklen_t length = 0;
};

Address folder_address(const struct stat& folder) {
  const std::string name = "hourwick-data-folder/" + std::to_string(static_cast<unsigned long long>(folder.st_dev)) +
                           "/" + std::to_string(static_cast<unsigned long long>(folder.st_ino));
  Address a;
  a.address.sun_family = AF_UNIX;
  a.address.sun_path[0] = '\0';
  std::memcpy(a.address.sun_path + 1, name.data(), name.size());
  a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return a;
}

// Binds and listens; a name still held by a program that is just ending is
// retried for a moment. Answers the socket, or -1 with `reason` set.
int bind_listener(const Address& a, Clock::time_point deadline, std::string& reason) {
  const Clock::time_point until = std::min(deadline, Clock::now() + std::chrono::seconds(2));
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      reason = "cannot make the socket that later starts would reach: " + error_text(errno);
      return -1;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0 && ::listen(fd, 16) == 0) return fd;
    const int error = errno;
    ::close(fd);
    if (error != EADDRINUSE || Clock::now() >= until) {
      reason = "a later start on this data folder cannot reach this program: " + error_text(error);
      return -1;
    }
    std::this_thread::sleep_for(kRetryStep);
  }
}

enum class Asked { Answered, NotListening, OtherUser, NoAnswer };

// Asks the program listening at `a` to bring its window forward and waits
// for its answer until `deadline`.
Asked ask(const Address& a, Clock::time_point deadline) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Asked::NotListening;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // A full queue (EAGAIN) or a name nobody holds yet counts as not listening: tried again.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.length) != 0) return Asked::NotListening;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return Asked::OtherUser;
  char reply[sizeof kAnswer] = {};
  std::size_t got = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Asked::NoAnswer;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return Asked::NoAnswer;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd, reply + got, sizeof reply - 1 - got, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Asked::NotListening;
    }
    if (n == 0) return Asked::NotListening;  // it went away without answering
    got += static_cast<std::size_t>(n);
    if (got == sizeof kAnswer - 1) return std::strcmp(reply, kAnswer) == 0 ? Asked::Answered : Asked::NoAnswer;
  }
}

}  // namespace

struct FolderGuard::Service {
  GSocketService* service = nullptr;
  std::function<void()> on_request;

  ~Service() {
    if (service == nullptr) return;
    g_socket_service_stop(service);
    g_socket_listener_close(G_SOCKET_LISTENER(service));
    g_object_unref(service);
  }

  static gboolean incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* self = static_cast<Service*>(data);
    GSocket* socket = g_socket_connection_get_socket(connection);
    // Only a start by the same user is answered.
    bool same_user = false;
    if (GCredentials* credentials = g_socket_get_credentials(socket, nullptr)) {
      same_user = g_credentials_get_unix_user(credentials, nullptr) == ::getuid();
      g_object_unref(credentials);
    }
    // A start that gave up waiting (this program was still starting) has
    // gone: its request no longer stands.
    char byte = 0;
    const bool gone = ::recv(g_socket_get_fd(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    if (same_user && !gone) {
      self->on_request();
      g_socket_set_blocking(socket, FALSE);
      g_socket_send(socket, kAnswer, sizeof kAnswer - 1, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }
};

FolderGuard::FolderGuard(int folder_fd, int socket_fd) : folder_fd_(folder_fd), socket_fd_(socket_fd) {}

FolderGuard::~FolderGuard() {
  service_.reset();
  if (socket_fd_ >= 0) ::close(socket_fd_);
  ::close(folder_fd_);
}

void FolderGuard::listen(std::function<void()> on_request) {
  if (socket_fd_ < 0 || service_) return;
  GSocket* socket = g_socket_new_from_fd(socket_fd_, nullptr);
  if (socket == nullptr) return;
  socket_fd_ = -1;  // the socket owns it now
  auto service = std::make_unique<Service>();
  service->service = g_socket_service_new();
  service->on_request = std::move(on_request);
  const gboolean added = g_socket_listener_add_socket(G_SOCKET_LISTENER(service->service), socket, nullptr, nullptr);
  g_object_unref(socket);
  if (!added) return;
  g_signal_connect(service->service, "incoming", G_CALLBACK(Service::incoming), service.get());
  g_socket_service_start(service->service);
  service_ = std::move(service);
}

FolderClaim FolderClaim::claim(const std::filesystem::path& folder, milliseconds patience) {
  FolderClaim claim;
  // The folder itself is locked: nothing is written into it, and a folder
  // that cannot be written is guarded all the same.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A folder that is not there is for the database's opening to report.
    if (errno != ENOENT && errno != ENOTDIR) claim.reason = "the data folder cannot be opened to guard it: " + error_text(errno);
    return claim;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    claim.reason = "the data folder cannot be read to guard it: " + error_text(errno);
    ::close(fd);
    return claim;
  }
  const Address address = folder_address(info);
  const Clock::time_point deadline = Clock::now() + patience;
  bool reached_holder = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      claim.kind = Kind::Held;
      const int socket = bind_listener(address, deadline, claim.reason);
      claim.guard.reset(new FolderGuard(fd, socket));
      return claim;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      claim.reason = "the data folder cannot be locked, so a second program on it would not be noticed: " + error_text(errno);
      ::close(fd);
      return claim;
    }
    // Held by another program: ask it. One that is starting answers once its
    // window exists; one that is ending lets go of the folder.
    const Asked asked = ask(address, deadline);
    if (asked == Asked::Answered) {
      claim.kind = Kind::Handed;
      ::close(fd);
      return claim;
    }
    if (asked == Asked::OtherUser) {
      claim.kind = Kind::Unreachable;
      claim.reason = "the program running on this data folder belongs to another user";
      ::close(fd);
      return claim;
    }
    if (asked == Asked::NoAnswer) reached_holder = true;
    if (Clock::now() >= deadline) {
      claim.kind = Kind::Unreachable;
      claim.reason = reached_holder ? "the program running on this data folder did not answer"
                                    : "another program holds this data folder and cannot be reached";
      ::close(fd);
      return claim;
    }
    std::this_thread::sleep_for(kRetryStep);
  }
}

}  // namespace hw::platform
