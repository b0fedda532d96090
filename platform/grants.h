// The permission check for the framework's and plugins' own page-side commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/config.h"

namespace hw::platform {

// nullopt when `key` ("plugin:<module>|<command>") is granted to the window
// `window` for the program's own pages; else the refusal text.
std::optional<std::string> check_grant(const GrantTable& grants, std::string_view key, std::string_view window);

// Splits "plugin:<module>|<command>"; nullopt when the key has another form.
struct PluginKey {
  std::string_view module;
  std::string_view command;
};
std::optional<PluginKey> parse_plugin_key(std::string_view key);

}  // namespace hw::platform
