// Content types of the embedded web files, by extension.
#pragma once

#include <string_view>

namespace hw::platform {

// The MIME type for a file path ("application/octet-stream" when unknown).
// Text types carry no charset; the response header adds it.
std::string_view mime_type_for_path(std::string_view path);

// Whether the type is text that the pages read as UTF-8.
bool mime_type_is_text(std::string_view type);

}  // namespace hw::platform
