// Text that the native side hands to the pages as JavaScript source.
#pragma once

#include <string>
#include <string_view>

namespace hw::platform {

// A double-quoted JavaScript string literal holding `text` (UTF-8) exactly:
// quotes, backslashes, control characters, U+2028 and U+2029 escaped.
std::string js_string_literal(std::string_view text);

// The script that delivers one event to a page: its name and its payload as
// JSON text, both as string literals, handed to the bridge module's receiver.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

// The script injected at document start into the top frame of the app's own
// pages: it defines the call channel, which carries the window's secret so
// that the native side can tell the app's page from any other frame.
std::string bridge_bootstrap_script(std::string_view window_label, std::string_view secret);

}  // namespace hw::platform
