// Starting helper programs (sound players, gdbus, the scans' tools) without a
// shell, each within a time budget: the one way this program runs a child.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// What one child gave.
struct ChildOutput {
  enum class End { NotStarted, Exited, TimedOut } end = End::NotStarted;
  int status = 0;  // as waitpid gives it, when Exited
  std::string out;
  bool out_too_long = false;
};

// More standard output than any helper's answer: the rest is drained and dropped.
inline constexpr std::size_t kMaxChildOutput = std::size_t{1} << 20;

enum class Output {
  Collect,  // standard output collected, standard error read and dropped
  Discard,  // both go to /dev/null
};

// Starts `args[0]` through PATH without a shell, in its own process group,
// with an empty signal mask and the default handling of SIGPIPE (not this
// program's). Writes `input` to its standard input (/dev/null when empty) and
// takes its output as `output` says, until it ends or `deadline` passes; then it is killed with everything it started, and
// reaped. Writing to a child that closed its input needs SIGPIPE ignored here.
ChildOutput run_child(const std::vector<std::string>& args, std::chrono::steady_clock::time_point deadline,
                      std::string_view input = {}, Output output = Output::Collect);

}  // namespace hw
