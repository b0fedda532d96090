// What the web context gives every view, over WebKitGTK: the views' settings
// and the answers to the app's own scheme and to the local-file scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/config.h"

namespace hw::platform {

// The settings every view shares: no developer tools, no windows opened by
// scripts, no navigation gestures, the console copied to standard output when
// asked, and timers that keep their pace while a window is hidden.
WebKitSettings* new_web_settings(bool console_to_stdout);

// The embedded page file the request names, with its type and the
// content-security policy; "Not Found" for any other.
void serve_app_file(WebKitURISchemeRequest* request, const Config& config);

// The admitted local file the request names, read-only, when the request comes
// from `window_view`; refused otherwise (see LocalFileScheme).
void serve_local_file(WebKitURISchemeRequest* request, const LocalFileScheme& scheme, WebKitWebView* window_view);

}  // namespace hw::platform
