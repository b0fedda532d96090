#include "core/dispatch.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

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

// A JsonText argument's text: absent (or null) leaves `text` empty for an
// optional argument; the refusals are locate's.
bool Call::locate_text(size_t index, std::optional<std::string_view>& text) {
  const ArgSpec& arg = command_.args.at(index);
  text.reset();
  if (texts_ == nullptr) {
    Json* value = nullptr;
    return locate(index, value);  // refused: there is no body to read it from
  }
  if (auto it = texts_->find(arg.key); it != texts_->end()) text = it->second;
  if (text && arg.optional) {
    const auto begin = text->find_first_not_of(" \t\r\n");
    const auto end = text->find_last_not_of(" \t\r\n");
    if (begin != std::string_view::npos && text->substr(begin, end - begin + 1) == "null") text.reset();
  }
  if (text || arg.optional) return true;
  return refuse(index, "command " + std::string(command_.name) + " missing required key " + std::string(arg.key));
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
  } catch (const MalformedJsonText& error) {
    malformed_ = true;
    return Answer::error(error.what());
  } catch (const std::exception& error) {
    return Answer::error(error.what());
  } catch (...) {
    return Answer::error("Unknown error");
  }
}

namespace {

DispatchAnswer run_command(Core& core, const Command& command, Json* body, const ArgumentTexts* texts = nullptr) {
  Call call(command, core, body, texts);
  Answer answer = command.call(call);
  return {answer.ok ? DispatchAnswer::Kind::Ok : DispatchAnswer::Kind::Error, std::move(answer.text)};
}

DispatchAnswer not_json(const Command& command, const JsonSyntaxError& error) {
  return {DispatchAnswer::Kind::Error,
          valid_utf8("invalid args for command `" + std::string(command.name) + "`: " + error.what())};
}

bool is_text_argument(const Command& command, std::string_view key) {
  return std::any_of(command.args.begin(), command.args.end(),
                     [&](const ArgSpec& arg) { return arg.type == ArgType::JsonText && arg.key == key; });
}

// A command with a JsonText argument: the body is taken apart into its members
// without building them, the other arguments are read, and the text goes to
// the command as it is. Where the scan or the command finds the body to be no
// JSON text, the reader reads it whole: its refusal is the answer, or, should
// it read the text after all, the command runs on the texts the reader writes.
DispatchAnswer dispatch_with_text(Core& core, const Command& command, std::string_view args_json) {
  if (auto members = json_object_members(args_json)) {
    Json body = Json::object();
    ArgumentTexts texts;
    bool read = true;
    for (auto& [key, value] : *members) {
      // A key given twice counts once, with its last value, as the reader reads it.
      if (is_text_argument(command, key)) {
        body.erase(key);
        texts[key] = value;
        continue;
      }
      texts.erase(key);
      try {
        body[key] = parse_json(value);
      } catch (const JsonSyntaxError&) {
        read = false;
        break;
      }
    }
    if (read) {
      Call call(command, core, &body, &texts);
      Answer answer = command.call(call);
      if (!call.malformed()) {
        return {answer.ok ? DispatchAnswer::Kind::Ok : DispatchAnswer::Kind::Error, std::move(answer.text)};
      }
    }
  }
  Json body;
  try {
    body = parse_json(args_json);
  } catch (const JsonSyntaxError& error) {
    return not_json(command, error);
  }
  std::vector<std::string> written;
  written.reserve(command.args.size());
  ArgumentTexts texts;
  if (body.is_object()) {
    for (const ArgSpec& arg : command.args) {
      auto it = body.find(std::string(arg.key));
      if (arg.type != ArgType::JsonText || it == body.end()) continue;
      written.push_back(to_json_text(*it));
      texts[std::string(arg.key)] = written.back();
      body.erase(it);
    }
  }
  return run_command(core, command, &body, &texts);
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
  const bool has_text = std::any_of(command->args.begin(), command->args.end(),
                                   [](const ArgSpec& arg) { return arg.type == ArgType::JsonText; });
  if (has_text) return as_utf8(dispatch_with_text(core, *command, args_json));
  Json body = Json::object();
  if (!command->args.empty()) {
    try {
      body = parse_json(args_json);
    } catch (const JsonSyntaxError& error) {
      return not_json(*command, error);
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
