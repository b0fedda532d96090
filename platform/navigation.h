// Where the web views may go: they never leave the app's own pages; links to
// the outside open in the desktop's handler instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hw::platform {

// Whether a frame of a view may load `uri`: only a page of the app's origin.
bool navigation_allowed(std::string_view uri);

// The link to hand to the desktop's handler for `uri`, or nullopt when it may
// not leave: http, https, mailto and tel only (scheme compared without regard
// to case). In a mailto link every character of the addresses that has no
// place there is percent-encoded, so an address cannot add header fields
// ("a@b.c&bcc=x") or break the link; a valid %XX stays as it is.
std::optional<std::string> external_link(std::string_view uri);

}  // namespace hw::platform
