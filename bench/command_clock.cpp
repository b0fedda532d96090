// Times one command through the real dispatcher on a data directory: the
// anchor that the window's benchmarks (bench/data_bench.mjs) set beside an
// action, "the command's own time".
//
//   build/command_clock DATA_DIR COMMAND [ARGS_FILE]
//
// Opens DATA_DIR as the program opens its own, reads the arguments' JSON text
// from ARGS_FILE ("{}" without one), runs the command once and prints one line
// {"ms":M,"ok":true|false,"bytes":B}: the milliseconds of dispatch_command
// alone (reading the arguments, the command, writing its answer's text) and
// the answer's size. Exit status 1 when the command failed. A command that
// writes a file the page chose in a save dialog, or reads one it chose in an
// open dialog, may write or read any path here.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "bench/no_windows.h"
#include "core/dispatch.h"
#include "core/startup.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR COMMAND [ARGS_FILE]\n", argv[0]);
    return 2;
  }
  std::string args = "{}";
  if (argc == 4) {
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      return 2;
    }
    args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto state = hw::open_app_state(argv[1]);
  hw::bench::AnyPathChosen windows;
  hw::Core core{*state, windows};
  const auto start = std::chrono::steady_clock::now();
  const hw::DispatchAnswer answer = hw::dispatch_command(core, argv[2], args);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  const bool ok = answer.kind == hw::DispatchAnswer::Kind::Ok;
  std::printf("{\"ms\":%.1f,\"ok\":%s,\"bytes\":%zu}\n", took.count(), ok ? "true" : "false", answer.text.size());
  if (!ok) std::fprintf(stderr, "%s\n", answer.text.c_str());
  return ok ? 0 : 1;
}
