// For tests of JSON reading: a signal handled on the reading thread may leave
// errno set behind it (the web engine suspends the program's main thread for
// its garbage collector with a signal whose handler ends in sigsuspend, which
// leaves EINTR).
#pragma once

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace hw::test {

// Answers read() run on this thread while a second thread signals it without
// pause, with a handler that leaves errno = EINTR.
template <typename Read>
auto while_signals_set_errno(Read read) {
  struct sigaction action{};
  struct sigaction previous{};
  action.sa_handler = [](int) { errno = EINTR; };
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  EXPECT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
  std::atomic<bool> done{false};
  const pthread_t reader = pthread_self();
  std::thread sender([&] {
    while (!done) pthread_kill(reader, SIGUSR2);
  });
  auto result = read();
  done = true;
  sender.join();
  sigaction(SIGUSR2, &previous, nullptr);
  return result;
}

}  // namespace hw::test
