#include "core/dispatch.h"

#include <exception>
#include <mutex>

#include "core/command.h"

namespace hw {
namespace {

std::string invalid_args(std::string_view key, std::string_view name, std::string_view fault) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: " + std::string(fault);
}

std::string invalid_type(const Json& json, std::string_view expected) {
  return "invalid type: " + describe_value(json) + ", expected " + std::string(expected);
}

template <typename T>
std::variant<std::any, std::string> decode_plain(const Json& json) {
  T value{};
  if (auto error = decode_value(json, value)) return std::move(*error);
  return std::any(std::move(value));
}

template <typename T>
std::variant<std::any, std::string> decode_list(const Json& json) {
  if (!json.is_array()) return invalid_type(json, "a sequence");
  std::vector<T> list;
  list.reserve(json.size());
  for (const Json& element : json) {
    T value{};
    if (auto error = decode_value(element, value)) return std::move(*error);
    list.push_back(value);
  }
  return std::any(std::move(list));
}

std::variant<std::any, std::string> decode_bytes(const Json& json) {
  if (!json.is_array()) return invalid_type(json, "a sequence");
  std::vector<uint8_t> bytes;
  bytes.reserve(json.size());
  for (const Json& element : json) {
    if (element.is_number_unsigned() && element.get<uint64_t>() <= 255) {
      bytes.push_back(static_cast<uint8_t>(element.get<uint64_t>()));
      continue;
    }
    if (element.is_number_unsigned()) {
      return "invalid value: integer `" + std::to_string(element.get<uint64_t>()) + "`, expected u8";
    }
    if (element.is_number_integer()) {
      return "invalid value: integer `" + std::to_string(element.get<int64_t>()) + "`, expected u8";
    }
    if (auto digits = big_integer_digits(element)) return "invalid value: integer `" + *digits + "`, expected u8";
    return invalid_type(element, "u8");
  }
  return std::any(std::move(bytes));
}

std::variant<std::any, std::string> decode_argument(const ArgSpec& spec, const Json& json) {
  switch (spec.type) {
    case ArgType::Integer: return decode_plain<int64_t>(json);
    case ArgType::Int32: return decode_plain<int32_t>(json);
    case ArgType::Number: return decode_plain<double>(json);
    case ArgType::String: return decode_plain<std::string>(json);
    case ArgType::IntegerList: return decode_list<int64_t>(json);
    case ArgType::ByteList: return decode_bytes(json);
    case ArgType::JsonValue: return std::any(json);
    case ArgType::JsonValueList:
      if (!json.is_array()) return invalid_type(json, "a sequence");
      return std::any(json.get<std::vector<Json>>());
    case ArgType::Record:
    case ArgType::RecordList: return spec.decode(json);
  }
  return std::string("unknown argument type");
}

// Reads the arguments in table order; the first bad one refuses the call.
std::variant<Args, std::string> read_arguments(const Command& command, const Json* body) {
  std::vector<std::any> values;
  values.reserve(command.args.size());
  for (const ArgSpec& spec : command.args) {
    const std::string key(spec.key);
    const std::string name(command.name);
    if (body == nullptr) {
      return invalid_args(key, name,
                          "command " + name + " expected a value for key " + key + " but the IPC call used a bytes payload");
    }
    const Json* value = nullptr;
    if (body->is_object()) {
      auto it = body->find(key);
      if (it != body->end()) value = &*it;
    }
    if (value == nullptr) {
      if (spec.optional) {
        values.emplace_back();
        continue;
      }
      return invalid_args(key, name, "command " + name + " missing required key " + key);
    }
    if (value->is_null() && spec.optional) {
      values.emplace_back();
      continue;
    }
    auto decoded = decode_argument(spec, *value);
    if (auto* fault = std::get_if<std::string>(&decoded)) return invalid_args(key, name, *fault);
    values.push_back(std::move(std::get<std::any>(decoded)));
  }
  return Args(std::move(values));
}

DispatchAnswer run_command(Core& core, const Command& command, const Json* body) {
  auto read = read_arguments(command, body);
  if (auto* refusal = std::get_if<std::string>(&read)) return {DispatchAnswer::Kind::Error, std::move(*refusal)};
  const Args& args = std::get<Args>(read);

  if (command.needs_window && core.windows.headless()) {
    return {DispatchAnswer::Kind::Error,
            std::string(command.name) + " needs a window, and the headless runner has no window"};
  }

  CommandContext context{command.name, core.state, core.windows};
  Answer answer;
  try {
    if (command.locks) {
      std::lock_guard<std::mutex> lock(core.state.db_mutex);
      answer = command.run(context, args);
    } else {
      answer = command.run(context, args);
    }
  } catch (const std::exception& error) {
    answer = Answer::error(error.what());
  } catch (...) {
    answer = Answer::error("Unknown error");
  }
  return {answer.ok ? DispatchAnswer::Kind::Ok : DispatchAnswer::Kind::Error, std::move(answer.text)};
}

}  // namespace

DispatchAnswer dispatch_command(Core& core, std::string_view name, std::string_view args_json) {
  const Command* command = find_command(name);
  if (command == nullptr) return {DispatchAnswer::Kind::NotFound, ""};
  // A body that is not a JSON object holds no keys.
  Json body = Json::object();
  if (!command->args.empty()) {
    try {
      body = parse_json(args_json);
    } catch (const JsonSyntaxError&) {
      body = nullptr;
    }
  }
  return run_command(core, *command, &body);
}

DispatchAnswer dispatch_command_bytes(Core& core, std::string_view name) {
  const Command* command = find_command(name);
  if (command == nullptr) return {DispatchAnswer::Kind::NotFound, ""};
  return run_command(core, *command, nullptr);
}

}  // namespace hw
