// The one entry through which every command runs.
#pragma once

#include <string>
#include <string_view>

#include "core/app_state.h"
#include "core/window_host.h"

namespace hw {

// The program's side of the dispatcher: the state and the windows.
struct Core {
  AppState& state;
  WindowHost& windows;
};

// The answer to one call.
struct DispatchAnswer {
  enum class Kind { NotFound, Ok, Error };
  Kind kind;
  std::string text;  // Ok: the result as compact JSON; Error: the error text; NotFound: empty
};

// Runs the command `name` with its arguments given as JSON text (normally an
// object; a command without arguments ignores the text). Arguments that are not
// JSON, or nest deeper than kMaxJsonDepth, are refused with the reader's text.
// Runs on the calling thread to completion; the answer's text is valid UTF-8.
// NotFound when `name` is not a command; the caller then rejects the call with
// "Command {name} not found".
DispatchAnswer dispatch_command(Core& core, std::string_view name, std::string_view args_json);

// The same for a call whose arguments came as a raw byte body.
DispatchAnswer dispatch_command_bytes(Core& core, std::string_view name);

}  // namespace hw
