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

// ASCII only, whatever the locale says of other bytes.
bool is_ascii_alnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool navigation_allowed(std::string_view uri) {
  const std::string app_pages = std::string(kAppOrigin) + "/";
  // Nothing else, not even an empty document, an inline one or a blob the page made
  // itself: the policy cannot tell a frame from the view's own page, and the
  // pages use no frames of their own.
  return starts_with(uri, app_pages);
}

std::optional<std::string> external_link(std::string_view uri) {
  const std::string scheme = lower_scheme(uri);
  if (scheme == "http" || scheme == "https") {
    if (starts_with(uri.substr(scheme.size()), "://") && uri.size() > scheme.size() + 3) return std::string(uri);
    return std::nullopt;
  }
  if (scheme == "tel") {
    if (uri.size() > scheme.size() + 1) return std::string(uri);
    return std::nullopt;
  }
  if (scheme != "mailto" || uri.size() <= scheme.size() + 1) return std::nullopt;
  // "mailto:" addresses ["?" header fields]: the addresses are re-encoded.
  const std::string_view after = uri.substr(scheme.size() + 1);
  const auto query = after.find('?');
  const std::string_view addresses = after.substr(0, query);
  std::string out(uri.substr(0, scheme.size() + 1));
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(addresses[i]);
    const bool escape_kept = c == '%' && i + 2 < addresses.size() && is_hex(addresses[i + 1]) && is_hex(addresses[i + 2]);
    if (is_ascii_alnum(c) || std::string_view("-._~!$'()*+,;:@").find(static_cast<char>(c)) != std::string_view::npos ||
        escape_kept) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (query != std::string_view::npos) out += after.substr(query);
  return out;
}

}  // namespace hw::platform
