#include "platform/script_text.h"

#include <cstdio>

namespace hw::platform {

std::string js_string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
          // U+2028 and U+2029 end a line in older JavaScript.
          out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
  return "window.__hourwickEvent&&window.__hourwickEvent(" + js_string_literal(event) + "," +
         js_string_literal(payload_json) + ");";
}

std::string bridge_bootstrap_script(std::string_view window_label, std::string_view secret) {
  // Captured before any page script runs; the secret lives only in this closure.
  return "(function(){"
         "var h=window.webkit&&window.webkit.messageHandlers&&window.webkit.messageHandlers.ipc;"
         "if(!h)return;"
         "var post=h.postMessage.bind(h);"
         "var prefix=" + js_string_literal(std::string(secret) + "\n") + ";"
         "Object.defineProperty(window,'__hourwick_ipc',{value:Object.freeze(function(name,argsText){"
         "return post(prefix+name+'\\n'+argsText);}),writable:false,configurable:false,enumerable:false});"
         "Object.defineProperty(window,'__hourwick_window',{value:" + js_string_literal(window_label) +
         ",writable:false,configurable:false,enumerable:false});"
         "})();";
}

}  // namespace hw::platform
