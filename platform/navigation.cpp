#include "platform/navigation.h"

#include <cctype>
#include <string>

#include "platform/framework.h"

namespace hw::platform {
namespace {

std::string lower_scheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool navigation_allowed(std::string_view uri) {
  const std::string app_pages = std::string(kAppOrigin) + "/";
  return starts_with(uri, app_pages) || starts_with(uri, "blob:" + app_pages) || uri == "about:blank" ||
         uri == "about:srcdoc";
}

bool external_link_allowed(std::string_view uri) {
  const std::string scheme = lower_scheme(uri);
  if (scheme == "http" || scheme == "https") return starts_with(uri.substr(scheme.size()), "://") && uri.size() > scheme.size() + 3;
  if (scheme == "mailto" || scheme == "tel") return uri.size() > scheme.size() + 1;
  return false;
}

}  // namespace hw::platform
