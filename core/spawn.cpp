#include "core/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace hw {
namespace {

using Clock = std::chrono::steady_clock;

// Kills the child with everything it started (its own process group) and reaps it.
void kill_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

void close_pair(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace

ChildOutput run_child(const std::vector<std::string>& args, Clock::time_point deadline, std::string_view input,
                      Output output) {
  ChildOutput result;
  if (args.empty()) return result;
  int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1};
  const bool collect = output == Output::Collect;
  if (collect && ::pipe2(out, O_CLOEXEC) != 0) return result;
  if (collect && ::pipe2(err, O_CLOEXEC) != 0) {
    close_pair(out);
    return result;
  }
  if (!input.empty() && ::pipe2(in, O_CLOEXEC) != 0) {
    if (collect) {
      close_pair(out);
      close_pair(err);
    }
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  else posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  if (collect) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }

  // Its own process group, so that a time-out ends whatever it started too; the
  // default signal handling and an empty mask, not ours.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t set;
  sigemptyset(&set);
  posix_spawnattr_setsigmask(&attr, &set);
  sigaddset(&set, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &set);
  posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // glibc reports a failed exec (not found, not executable) as the return value.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {out[1], err[1], in[0]}) {
    if (fd >= 0) ::close(fd);
  }
  if (rc != 0) {
    for (int fd : {out[0], err[0], in[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return result;
  }
  if (in[1] >= 0) ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);

  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
  int open_fds = 0;
  for (const pollfd& p : fds) open_fds += p.fd >= 0 ? 1 : 0;
  size_t written = 0;
  bool timed_out = false;
  char buffer[8192];
  while (open_fds > 0) {
    const int wait = remaining_ms(deadline);
    if (wait == 0) {
      timed_out = true;
      break;
    }
    const int ready = ::poll(fds, 3, wait);
    if (ready < 0 && errno != EINTR) break;
    for (int k = 0; k < 3 && ready > 0; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      if (k == 2) {
        const ssize_t n = ::write(fds[k].fd, input.data() + written, input.size() - written);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n > 0) written += static_cast<size_t>(n);
        // All written, or the child closed its input.
        if (n <= 0 || written == input.size()) {
          ::close(fds[k].fd);
          fds[k].fd = -1;
          --open_fds;
        }
        continue;
      }
      const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open_fds;
        continue;
      }
      if (k == 0) {
        if (result.out.size() + static_cast<size_t>(n) > kMaxChildOutput) result.out_too_long = true;
        else result.out.append(buffer, static_cast<size_t>(n));
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }

  // Every stream is closed: wait for the child to end, within the same deadline.
  int status = 0;
  while (!timed_out) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.end = ChildOutput::End::Exited;
      result.status = status;
      return result;
    }
    if (done < 0 && errno != EINTR) return result;  // not our child any more
    if (remaining_ms(deadline) == 0) timed_out = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill_and_reap(pid);
  result.end = ChildOutput::End::TimedOut;
  return result;
}

}  // namespace hw
