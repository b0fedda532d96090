// What a command is: its function and its row in the command table.
//
// A command function takes the context and its arguments, typed:
//
//   Answer delete_client(CommandContext& ctx, int64_t id);
//   Answer get_time_entries(CommandContext& ctx, std::optional<std::string> start, std::optional<std::string> end);
//   Answer create_client(CommandContext& ctx, const Client& client);
//
// and its row is made from that signature, naming the arguments' keys in
// reading order:
//
//   command<delete_client>("delete_client", Null, Locked, "id")
//
// so a row cannot disagree with its function: an argument of a type the table
// cannot read, or a key count that differs from the parameters, does not build.
// Argument types (by value or const&): int64_t, int32_t, double, std::string,
// std::vector<int64_t>, std::vector<uint8_t> (bytes), Json (any value),
// std::vector<Json>, JsonText (any value, as its unread text), a record,
// std::vector<record>; std::optional<T> of any of them for an argument that
// may be missing or null.
//
// A JsonText argument is never built as a whole: the command reads its text
// piece by piece (model/json_text.h), so that a long value (a restore's
// document) is never held twice. Should the text be no JSON, the command throws
// MalformedJsonText, and the call is answered as any call whose arguments are
// no JSON text.
//
// Each domain folder declares its rows next to its functions
// (clients/commands.cpp, tracking/commands.cpp, ...); core/command_table.cpp
// gathers them into the one fixed table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/app_state.h"
#include "core/window_host.h"
#include "model/json.h"
#include "model/json_text.h"
#include "model/record.h"

namespace hw {

struct Core;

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

// A command's own refusal; the dispatcher answers its text.
//
// The rule: inside a Transaction, throw it (the guard rolls everything back on
// the way out, and the answer is the text). Outside one, return
// Answer::error(text). Helpers shared by both kinds of caller throw.
class Refusal : public std::runtime_error {
 public:
  explicit Refusal(std::string_view text) : std::runtime_error(std::string(text)) {}
};

// What a running command may use.
class CommandContext {
 public:
  CommandContext(std::string_view name, AppState& state, WindowHost& windows, bool locked)
      : name(name), windows(windows), state_(state), locked_(locked) {}

  const std::string_view name;
  WindowHost& windows;

  // The connection, held under the database lock for the command's whole run.
  // Only rows that take the lock may use it: from a lock-free row it is an
  // internal fault (std::logic_error).
  Database& db() {
    if (!locked_) throw std::logic_error("Internal error: " + std::string(name) + " used the database without its lock");
    return state_.db;
  }
  // base + "data": holds the database file and the templates directory.
  const std::filesystem::path& data_dir() const { return state_.data_dir; }

 private:
  AppState& state_;
  bool locked_;
};

// The JSON kinds of the command table; every answer of a row has its kind.
enum class ResultKind { Null, Integer, Boolean, String, Object, List };

// How a row runs: under the database lock for its whole run, without it, or
// only where there are windows (lock-free; refused by the headless runner).
enum class Runs { Locked, LockFree, InWindow };

// The argument types of the table, from the function's parameter types.
enum class ArgType {
  Integer,
  Int32,
  Number,
  String,
  IntegerList,
  ByteList,
  JsonValue,
  JsonValueList,
  JsonText,
  Record,
  RecordList
};

// The texts of a call's JsonText arguments, by key.
using ArgumentTexts = std::map<std::string, std::string_view, std::less<>>;

struct ArgSpec {
  std::string_view key;
  ArgType type;
  bool optional = false;
};

class Call;
using CommandFn = Answer (*)(Call&);

struct Command {
  std::string_view name;
  std::vector<ArgSpec> args;  // in reading order
  ResultKind result;
  Runs runs;
  CommandFn call;

  bool locks() const { return runs == Runs::Locked; }
  bool needs_window() const { return runs == Runs::InWindow; }
};

// One call on its way through the dispatcher (core/dispatch.cpp): the row, the
// program and the arguments' body.
class Call {
 public:
  // The body belongs to the call: a JSON-value argument is moved out of it, not
  // copied. The texts of JsonText arguments come apart from it.
  Call(const Command& command, Core& core, Json* body, const ArgumentTexts* texts = nullptr)
      : command_(command), core_(core), body_(body), texts_(texts) {}

  // Reads argument `index` of the row into `out`. False when the call is
  // refused (a missing required key, a value of the wrong type, a byte body);
  // refusal() then answers why. An optional argument that is missing or null
  // leaves `out` empty.
  template <typename T>
  bool read(size_t index, T& out) {
    if constexpr (std::is_same_v<T, JsonText> || std::is_same_v<T, std::optional<JsonText>>) {
      std::optional<std::string_view> text;
      if (!locate_text(index, text)) return false;
      if (text) out = JsonText{*text};
      return true;
    } else {
      Json* value = nullptr;
      if (!locate(index, value)) return false;
      if (value == nullptr) return true;
      if constexpr (std::is_same_v<T, Json> || std::is_same_v<T, std::optional<Json>>) {
        out = std::move(*value);
        return true;
      } else if constexpr (std::is_same_v<T, std::vector<Json>> ||
                           std::is_same_v<T, std::optional<std::vector<Json>>>) {
        if (value->is_array()) {
          out = std::move(value->get_ref<Json::array_t&>());
          return true;
        }
      }
      if (auto fault = decode_value(*value, out)) return refuse(index, *fault);
      return true;
    }
  }

  Answer refusal() const { return Answer::error(refusal_); }
  // Whether the command found a JsonText argument to be no JSON text.
  bool malformed() const { return malformed_; }

  // Runs the command's body with its context: refused without a window when
  // the row needs one, under the database lock when the row takes it; an
  // exception becomes the error answer.
  template <typename Body>
  Answer run(Body& body) {
    return run_body([](void* b, CommandContext& ctx) { return (*static_cast<Body*>(b))(ctx); }, &body);
  }

 private:
  bool locate(size_t index, Json*& value);
  bool locate_text(size_t index, std::optional<std::string_view>& text);
  bool refuse(size_t index, std::string_view fault);
  Answer run_body(Answer (*thunk)(void*, CommandContext&), void* body);

  const Command& command_;
  Core& core_;
  Json* body_;
  const ArgumentTexts* texts_;
  std::string refusal_;
  bool malformed_ = false;
};

namespace detail {

template <typename T>
inline constexpr bool kNever = false;

// The table's type of each argument type.
template <typename T, typename = void>
struct ArgKind {
  static_assert(kNever<T>,
                "command argument type: int64_t, int32_t, double, std::string, std::vector<int64_t>, "
                "std::vector<uint8_t>, Json, std::vector<Json>, JsonText, a record, a list of records, or std::optional "
                "of one");
};
template <ArgType kType>
struct Kind {
  static constexpr ArgType type = kType;
  static constexpr bool optional = false;
};
template <> struct ArgKind<int64_t> : Kind<ArgType::Integer> {};
template <> struct ArgKind<int32_t> : Kind<ArgType::Int32> {};
template <> struct ArgKind<double> : Kind<ArgType::Number> {};
template <> struct ArgKind<std::string> : Kind<ArgType::String> {};
template <> struct ArgKind<std::vector<int64_t>> : Kind<ArgType::IntegerList> {};
template <> struct ArgKind<std::vector<uint8_t>> : Kind<ArgType::ByteList> {};
template <> struct ArgKind<Json> : Kind<ArgType::JsonValue> {};
template <> struct ArgKind<std::vector<Json>> : Kind<ArgType::JsonValueList> {};
template <> struct ArgKind<JsonText> : Kind<ArgType::JsonText> {};
template <typename R>
struct ArgKind<R, std::enable_if_t<IsRecord<R>::value>> : Kind<ArgType::Record> {};
template <typename R>
struct ArgKind<std::vector<R>, std::enable_if_t<IsRecord<R>::value>> : Kind<ArgType::RecordList> {};
template <typename T>
struct ArgKind<std::optional<T>> {
  static constexpr ArgType type = ArgKind<T>::type;
  static constexpr bool optional = true;
};

// A parameter is taken by value or by const reference; the table holds the value.
template <typename P>
struct Param {
  static_assert(!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                "command argument passing: by value or by const reference");
  using type = std::remove_cvref_t<P>;
};

template <typename F>
struct Signature {
  static_assert(kNever<F>, "command function: Answer name(CommandContext&, arguments...)");
};
template <typename... P>
struct Signature<Answer (*)(CommandContext&, P...)> {
  using Values = std::tuple<typename Param<P>::type...>;
  static constexpr size_t count = sizeof...(P);
};

template <typename Values, size_t... I>
std::vector<ArgSpec> arg_specs(const std::string_view (&keys)[sizeof...(I) + 1], std::index_sequence<I...>) {
  return {ArgSpec{keys[I], ArgKind<std::tuple_element_t<I, Values>>::type,
                  ArgKind<std::tuple_element_t<I, Values>>::optional}...};
}

template <auto Fn, typename Values, size_t... I>
Answer call_function(Call& call, std::index_sequence<I...>) {
  Values values;
  // Read in table order; the first argument that cannot be read refuses the call.
  if (!(call.read(I, std::get<I>(values)) && ...)) return call.refusal();
  auto body = [&](CommandContext& ctx) { return Fn(ctx, std::get<I>(values)...); };
  return call.run(body);
}

template <auto Fn>
Answer call_row(Call& call) {
  using Values = typename Signature<decltype(Fn)>::Values;
  return call_function<Fn, Values>(call, std::make_index_sequence<std::tuple_size_v<Values>>{});
}

}  // namespace detail

// The row of the command `name` whose function is Fn, with the keys of Fn's
// arguments in reading order.
template <auto Fn, typename... Keys>
Command command(std::string_view name, ResultKind result, Runs runs, Keys... keys) {
  using Sig = detail::Signature<decltype(Fn)>;
  static_assert(sizeof...(Keys) == Sig::count, "command row: one key for each argument of the function");
  static_assert((std::is_convertible_v<Keys, std::string_view> && ...), "command row: the keys are texts");
  const std::string_view key_list[sizeof...(Keys) + 1] = {std::string_view(keys)..., {}};
  return {name, detail::arg_specs<typename Sig::Values>(key_list, std::make_index_sequence<Sig::count>{}), result,
          runs, &detail::call_row<Fn>};
}

// Answers "Command {name} is not implemented yet" after reading the arguments:
// the function of a command whose domain has not landed, typed like the one
// that will replace it (command<not_implemented<int64_t, const Invoice&>>(...)).
Answer not_implemented_answer(const CommandContext& ctx);
template <typename... A>
Answer not_implemented(CommandContext& ctx, A...) {
  return not_implemented_answer(ctx);
}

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
