#include "core/dispatch.h"

#include <exception>
#include <mutex>

#include "core/command.h"
#include "text/utf8.h"

namespace hw {

bool Call::refuse(size_t index, std::string_view fault) {
  refusal_ = "invalid args `" + std::string(command_.args.at(index).key) + "` for command `" +
             std::string(command_.name) + "`: " + std::string(fault);
  return false;
}

bool Call::locate(size_t index, Json*& value) {
  const ArgSpec& arg = command_.args.at(index);
  const std::string key(arg.key);
  const std::string name(command_.name);
  value = nullptr;
  if (body_ == nullptr) {
    return refuse(index, "command " + name + " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  if (body_->is_object()) {
    auto it = body_->find(key);
    if (it != body_->end()) value = &*it;
  }
  if (value == nullptr) {
    if (arg.optional) return true;
    return refuse(index, "command " + name + " missing required key " + key);
  }
  if (value->is_null() && arg.optional) value = nullptr;
  return true;
}

Answer Call::run_body(Answer (*thunk)(void*, CommandContext&), void* body) {
  if (command_.needs_window() && core_.windows.headless()) {
    return Answer::error(std::string(command_.name) + " needs a window, and the headless runner has no window");
  }
  CommandContext context(command_.name, core_.state, core_.windows, command_.locks());
  try {
    if (command_.locks()) {
      std::lock_guard<std::mutex> lock(core_.state.db_mutex);
      return thunk(body, context);
    }
    return thunk(body, context);
  } catch (const std::exception& error) {
    return Answer::error(error.what());
  } catch (...) {
    return Answer::error("Unknown error");
  }
}

namespace {

DispatchAnswer run_command(Core& core, const Command& command, Json* body) {
  Call call(command, core, body);
  Answer answer = command.call(call);
  return {answer.ok ? DispatchAnswer::Kind::Ok : DispatchAnswer::Kind::Error, std::move(answer.text)};
}

// Answers travel as UTF-8 text: bytes of an echoed input that are not become U+FFFD.
DispatchAnswer as_utf8(DispatchAnswer answer) {
  if (utf8_error(answer.text)) answer.text = valid_utf8(answer.text);  // a valid answer is not copied
  return answer;
}

}  // namespace

DispatchAnswer dispatch_command(Core& core, std::string_view name, std::string_view args_json) {
  const Command* command = find_command(name);
  if (command == nullptr) return {DispatchAnswer::Kind::NotFound, ""};
  // A body that is not a JSON object holds no keys; one that is not JSON at all
  // is answered with the reader's own text. A command without arguments reads none.
  Json body = Json::object();
  if (!command->args.empty()) {
    try {
      body = parse_json(args_json);
    } catch (const JsonSyntaxError& error) {
      return {DispatchAnswer::Kind::Error,
              valid_utf8("invalid args for command `" + std::string(command->name) + "`: " + error.what())};
    }
  }
  return as_utf8(run_command(core, *command, &body));
}

DispatchAnswer dispatch_command_bytes(Core& core, std::string_view name) {
  const Command* command = find_command(name);
  if (command == nullptr) return {DispatchAnswer::Kind::NotFound, ""};
  return as_utf8(run_command(core, *command, nullptr));
}

}  // namespace hw
