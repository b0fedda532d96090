// Bytes as Base64 text (the standard alphabet, padded with "="), for data URLs
// and for files handed to a page as text.
#pragma once

#include <string>
#include <string_view>

namespace hw {

std::string base64(std::string_view bytes);

}  // namespace hw
