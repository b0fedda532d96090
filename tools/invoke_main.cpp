// hourwick-invoke: answers command calls against a data directory, without windows.
//
//   hourwick-invoke DATA_DIR                 one call per line on standard input,
//                                            ["command_name", {arguments}], one answer
//                                            per line: {"ok":RESULT} or {"err":"TEXT"}
//                                            (a blank or malformed line too)
//   hourwick-invoke DATA_DIR NAME ['ARGS']   one call: prints the result and exits 0,
//                                            or prints the error text on standard error
//                                            and exits 1
//
// RESULT is exactly the JSON text a page receives; TEXT the exact error text.
#include <cstdio>
#include <iostream>
#include <string>

#include "billing/template_files.h"
#include "core/dispatch.h"
#include "core/startup.h"
#include "model/json.h"
#include "text/utf8.h"

namespace {

class NoWindows final : public hw::WindowHost {
 public:
  bool has_window(std::string_view) override { return false; }
  std::optional<std::string> show(std::string_view) override { return kNoWindow; }
  std::optional<std::string> hide(std::string_view) override { return kNoWindow; }
  std::optional<std::string> focus(std::string_view) override { return kNoWindow; }
  void exit(int) override {}
  bool headless() const override { return true; }
  // No window, so no dialog: no path is ever chosen, and the host's own path
  // checks refuse every write (and every receipt).

 private:
  static constexpr const char* kNoWindow = "There is no window in the headless runner";
};

struct Outcome {
  bool ok;
  std::string text;
};

Outcome call(hw::Core& core, const std::string& name, const std::string& args) {
  hw::DispatchAnswer answer = hw::dispatch_command(core, name, args);
  switch (answer.kind) {
    case hw::DispatchAnswer::Kind::NotFound: return {false, "Command " + name + " not found"};
    case hw::DispatchAnswer::Kind::Ok: return {true, std::move(answer.text)};
    case hw::DispatchAnswer::Kind::Error: return {false, std::move(answer.text)};
  }
  return {false, "unreachable"};
}

// Every answer line is valid UTF-8, whatever bytes an error text echoes.
std::string answer_line(const Outcome& outcome) {
  if (outcome.ok) return "{\"ok\":" + outcome.text + "}";
  std::string line = "{\"err\":";
  hw::append_json_string(line, hw::valid_utf8(outcome.text));
  return line + "}";
}

// One input line: ["name"] or ["name", ARGS].
Outcome call_line(hw::Core& core, const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) {
    return {false, "invalid request line: the line is blank"};
  }
  hw::Json request;
  try {
    request = hw::parse_json(line);
  } catch (const hw::JsonSyntaxError& error) {
    return {false, std::string("invalid request line: ") + error.what()};
  }
  if (!request.is_array() || request.empty() || request.size() > 2 || !request[0].is_string()) {
    return {false, "invalid request line: expected [\"command_name\", {arguments}]"};
  }
  const std::string args = request.size() == 2 ? hw::to_json_text(request[1]) : "{}";
  return call(core, request[0].get<std::string>(), args);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s DATA_DIR [COMMAND [ARGS_JSON]]\n", argv[0]);
    return 2;
  }
  auto state = hw::open_app_state(argv[1], hw::seed_default_templates);
  NoWindows windows;
  hw::Core core{*state, windows};

  if (argc >= 3) {
    Outcome outcome = call(core, argv[2], argc == 4 ? argv[3] : "{}");
    if (outcome.ok) {
      std::printf("%s\n", outcome.text.c_str());
      return 0;
    }
    std::fprintf(stderr, "%s\n", hw::valid_utf8(outcome.text).c_str());
    return 1;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << answer_line(call_line(core, line)) << '\n' << std::flush;
  }
  return 0;
}
