#include "tests/test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "billing/template_files.h"
#include "core/startup.h"
#include "model/json.h"

namespace hw::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hourwick-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Reply ok(std::string json) { return {true, std::move(json)}; }
Reply err(std::string text) { return {false, std::move(text)}; }

void PrintTo(const Reply& reply, std::ostream* os) {
  if (reply.ok) {
    *os << "{\"ok\":" << reply.text << "}";
  } else {
    std::string quoted;
    append_json_string(quoted, reply.text);
    *os << "{\"err\":" << quoted << "}";
  }
}

bool FakeWindows::has_window(std::string_view label) {
  return label == "main" ? main_exists : label == "mini-timer" ? mini_exists : false;
}

std::optional<std::string> FakeWindows::show(std::string_view label) {
  log += "show " + std::string(label) + ";";
  return fail;
}

std::optional<std::string> FakeWindows::hide(std::string_view label) {
  log += "hide " + std::string(label) + ";";
  return fail;
}

std::optional<std::string> FakeWindows::focus(std::string_view label) {
  log += "focus " + std::string(label) + ";";
  return std::nullopt;
}

void FakeWindows::exit(int code) { log += "exit " + std::to_string(code) + ";"; }

std::optional<std::string> FakeWindows::check_write_path(const std::string& path) {
  if (chosen_to_write.count(path)) return std::nullopt;
  return WindowHost::check_write_path(path);
}

App::App() : state_(open_app_state(dir_.path() / "data", default_template_files)) { core_ = std::make_unique<Core>(Core{*state_, windows}); }

namespace {
Reply reply_of(const std::string& name, DispatchAnswer answer) {
  switch (answer.kind) {
    case DispatchAnswer::Kind::NotFound: return err("Command " + name + " not found");
    case DispatchAnswer::Kind::Ok: return ok(answer.text);
    case DispatchAnswer::Kind::Error: return err(answer.text);
  }
  return err("unreachable");
}
}  // namespace

Reply App::call(const std::string& name, const std::string& args_json) {
  return reply_of(name, dispatch_command(*core_, name, args_json));
}

Reply App::call_bytes(const std::string& name) { return reply_of(name, dispatch_command_bytes(*core_, name)); }

std::string App::ok_call(const std::string& name, const std::string& args_json) {
  Reply reply = call(name, args_json);
  EXPECT_TRUE(reply.ok) << name << " " << args_json << " failed: " << reply.text;
  return reply.text;
}

std::string Runner::program() {
  if (const char* path = std::getenv("HOURWICK_INVOKE")) return path;
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "hourwick-invoke").string();
}

Runner::Runner() : own_dir_(std::make_unique<TempDir>()), data_dir_(own_dir_->path() / "data") { start(); }

Runner::Runner(const std::filesystem::path& data_dir) : data_dir_(data_dir) { start(); }

void Runner::start() {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  const std::string path = program();
  const std::string dir = data_dir_.string();
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    execl(path.c_str(), path.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = fdopen(in_pipe[1], "w");
  from_child_ = fdopen(out_pipe[0], "r");
}

Runner::~Runner() {
  if (to_child_ != nullptr) fclose(to_child_);
  if (from_child_ != nullptr) fclose(from_child_);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string Runner::raw_line(const std::string& request) {
  std::fputs(request.c_str(), to_child_);
  std::fputc('\n', to_child_);
  std::fflush(to_child_);
  std::string answer;
  int c;
  while ((c = std::fgetc(from_child_)) != EOF && c != '\n') answer += static_cast<char>(c);
  if (answer.empty()) throw std::runtime_error("the runner gave no answer to " + request);
  return answer;
}

Reply Runner::line(const std::string& request) {
  const std::string answer = raw_line(request);
  Json parsed = parse_json(answer);
  if (parsed.contains("ok")) return ok(answer.substr(6, answer.size() - 7));
  return err(parsed.at("err").get<std::string>());
}

Reply Runner::call(const std::string& name, const std::string& args_json) {
  std::string request = "[";
  append_json_string(request, name);
  return line(request + "," + args_json + "]");
}

}  // namespace hw::test
