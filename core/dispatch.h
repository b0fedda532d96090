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
// object; "" or any text when the call passed none). Runs on the calling thread
// to completion. NotFound when `name` is not a command; the caller then rejects
// the call with "Command {name} not found".
DispatchAnswer dispatch_command(Core& core, std::string_view name, std::string_view args_json);

// The same for a call whose arguments came as a raw byte body.
DispatchAnswer dispatch_command_bytes(Core& core, std::string_view name);

}  // namespace hw
