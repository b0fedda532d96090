// Content types of the embedded web files, by extension, and of local files
// by their first bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace hw::platform {

// The MIME type for a file path ("application/octet-stream" when unknown).
// Text types carry no charset; the response header adds it.
std::string_view mime_type_for_path(std::string_view path);

// Whether the type is text that the pages read as UTF-8.
bool mime_type_is_text(std::string_view type);

// How many first bytes of a file mime_type_of_content needs.
inline constexpr std::size_t kContentSignatureSize = 12;

// The type that a file's first bytes show: PNG, JPEG, GIF, WebP or PDF by
// their signatures; empty for anything else (a shorter start included).
std::string_view mime_type_of_content(std::span<const unsigned char> head);

}  // namespace hw::platform
