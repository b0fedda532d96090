#include "core/file_commands.h"

#include "core/whole_file.h"

namespace hw {

std::optional<std::string> save_binary_file(WindowHost& windows, const std::string& path,
                                            std::span<const std::uint8_t> data) {
  if (auto refused = windows.check_write_path(path)) return refused;
  return write_whole_file(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace hw
