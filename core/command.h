// What a command is: its row in the command table (name, arguments in reading
// order, result kind, whether it takes the database lock) and its function.
//
// Each domain folder declares its own rows next to its command functions
// (clients/commands.cpp, tracking/commands.cpp, ...); core/command_table.cpp
// gathers them into the one fixed table.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/app_state.h"
#include "core/window_host.h"
#include "model/json.h"
#include "model/record.h"

namespace hw {

// A command's answer: the result as compact JSON text, or the error text.
struct Answer {
  bool ok = true;
  std::string text;

  static Answer json(std::string text) { return {true, std::move(text)}; }
  static Answer null() { return {true, "null"}; }
  static Answer error(std::string text) { return {false, std::move(text)}; }
  static Answer integer(int64_t value) { return {true, std::to_string(value)}; }
  static Answer boolean(bool value) { return {true, value ? "true" : "false"}; }
  static Answer string(std::string_view value) {
    std::string text;
    append_json_string(text, value);
    return {true, std::move(text)};
  }
  // A record, a list of records or of plain values, written by the record rules.
  template <typename T>
  static Answer of(const T& value) {
    return {true, to_json(value)};
  }
};

// The JSON types of the command table.
enum class ArgType { Integer, Int32, Number, String, IntegerList, ByteList, JsonValue, JsonValueList, Record, RecordList };

// Decodes a record (or a list of records) argument; the record's name for the table.
using ArgDecoder = std::variant<std::any, std::string> (*)(const Json&);

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
  ArgDecoder decode = nullptr;
  std::string_view record = {};
};

// The arguments of one call, decoded in reading order. Values by type:
// Integer int64_t, Int32 int32_t, Number double, String std::string,
// IntegerList std::vector<int64_t>, ByteList std::vector<uint8_t>, JsonValue Json,
// JsonValueList std::vector<Json>, Record the record, RecordList std::vector<record>.
class Args {
 public:
  explicit Args(std::vector<std::any> values) : values_(std::move(values)) {}
  template <typename T>
  const T& get(size_t index) const {
    return std::any_cast<const T&>(values_.at(index));
  }
  // An optional argument: nullopt when it was missing or null.
  template <typename T>
  std::optional<T> opt(size_t index) const {
    if (!values_.at(index).has_value()) return std::nullopt;
    return get<T>(index);
  }

 private:
  std::vector<std::any> values_;
};

// What a running command may use. The connection is locked for the command's
// whole run when its row says it takes the lock.
struct CommandContext {
  std::string_view name;
  AppState& state;
  WindowHost& windows;
  Database& db() { return state.db; }
};

using CommandFn = Answer (*)(CommandContext&, const Args&);

enum class ResultKind { Null, Integer, Boolean, String, Object, List };

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args;
  ResultKind result;
  bool locks;  // takes the database lock for its whole run
  CommandFn run;
  bool needs_window = false;  // refused by the headless runner
};

// Answers "Command {name} is not implemented yet": the body of a command whose
// domain has not landed.
Answer not_implemented(CommandContext& ctx, const Args& args);

// The arguments of the table rows.
namespace arg {

constexpr ArgSpec integer(std::string_view key) { return {key, ArgType::Integer}; }
constexpr ArgSpec opt_integer(std::string_view key) { return {key, ArgType::Integer, true}; }
constexpr ArgSpec int32(std::string_view key) { return {key, ArgType::Int32}; }
constexpr ArgSpec number(std::string_view key) { return {key, ArgType::Number}; }
constexpr ArgSpec string(std::string_view key) { return {key, ArgType::String}; }
constexpr ArgSpec opt_string(std::string_view key) { return {key, ArgType::String, true}; }
constexpr ArgSpec integer_list(std::string_view key) { return {key, ArgType::IntegerList}; }
constexpr ArgSpec byte_list(std::string_view key) { return {key, ArgType::ByteList}; }
constexpr ArgSpec json(std::string_view key) { return {key, ArgType::JsonValue}; }
constexpr ArgSpec json_list(std::string_view key) { return {key, ArgType::JsonValueList}; }

template <typename R>
std::variant<std::any, std::string> decode_record_arg(const Json& json) {
  Decoded<R> decoded = decode_record<R>(json);
  if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
  return std::any(std::move(std::get<R>(decoded)));
}

template <typename R>
std::variant<std::any, std::string> decode_record_list_arg(const Json& json) {
  if (!json.is_array()) return "invalid type: " + describe_value(json) + ", expected a sequence";
  std::vector<R> list;
  list.reserve(json.size());
  for (const Json& element : json) {
    Decoded<R> decoded = decode_record<R>(element);
    if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
    list.push_back(std::move(std::get<R>(decoded)));
  }
  return std::any(std::move(list));
}

template <typename R>
ArgSpec record(std::string_view key) {
  return {key, ArgType::Record, false, &decode_record_arg<R>, RecordInfo<R>::name};
}

template <typename R>
ArgSpec record_list(std::string_view key) {
  return {key, ArgType::RecordList, false, &decode_record_list_arg<R>, RecordInfo<R>::name};
}

}  // namespace arg

// The rows of each part of the table.
const std::vector<Command>& core_commands();
const std::vector<Command>& clients_commands();
const std::vector<Command>& tracking_commands();
const std::vector<Command>& billing_commands();
const std::vector<Command>& capture_commands();
const std::vector<Command>& reports_commands();
const std::vector<Command>& exchange_commands();

// All 116 commands, and the lookup by exact name.
const std::vector<const Command*>& command_table();
const Command* find_command(std::string_view name);

}  // namespace hw
