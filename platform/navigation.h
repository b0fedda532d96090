// Where the web views may go: they never leave the app's own pages; links to
// the outside open in the desktop's handler instead.
#pragma once

#include <string_view>

namespace hw::platform {

// Whether a frame of a view may load `uri`: a page of the app's origin, a
// blob of it, or an empty document.
bool navigation_allowed(std::string_view uri);

// Whether `uri` may be handed to the desktop's handler: http, https, mailto
// and tel only (scheme compared without regard to case).
bool external_link_allowed(std::string_view uri);

}  // namespace hw::platform
