#include "platform/grants.h"

#include <algorithm>

namespace hw::platform {

std::optional<std::string> check_grant(const GrantTable& grants, std::string_view key, std::string_view window) {
  if (auto it = grants.find(key); it != grants.end()) {
    for (const Grant& grant : it->second) {
      if (!grant.local) continue;
      if (std::find(grant.windows.begin(), grant.windows.end(), window) != grant.windows.end()) return std::nullopt;
    }
  }
  return std::string(key) + " not allowed on window \"" + std::string(window) +
         "\": the command is not in its permission grants";
}

std::optional<PluginKey> parse_plugin_key(std::string_view key) {
  constexpr std::string_view kPrefix = "plugin:";
  if (key.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  key.remove_prefix(kPrefix.size());
  const auto bar = key.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
  if (key.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
  return PluginKey{key.substr(0, bar), key.substr(bar + 1)};
}

}  // namespace hw::platform
