#include "core/dispatch.h"

namespace hw {

// Placeholder until the command table lands.
DispatchAnswer dispatch_command(Core&, std::string_view name, std::string_view) {
  if (name == "get_platform") return {DispatchAnswer::Kind::Ok, "\"linux\""};
  return {DispatchAnswer::Kind::NotFound, ""};
}

DispatchAnswer dispatch_command_bytes(Core& core, std::string_view name) { return dispatch_command(core, name, "{}"); }

}  // namespace hw
