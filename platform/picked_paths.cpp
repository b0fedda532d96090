#include "platform/picked_paths.h"

namespace hw::platform {

std::optional<std::string> PickedPaths::check_read(std::string_view path) const {
  if (readable_.count(path)) return std::nullopt;
  return "Not allowed to read " + std::string(path) + ": only a file chosen in an open dialog can be read";
}

std::optional<std::string> PickedPaths::check_write(std::string_view path) const {
  if (writable_.count(path)) return std::nullopt;
  return "Not allowed to write " + std::string(path) + ": only a file chosen in a save dialog can be written";
}

}  // namespace hw::platform
