// The files the user chose in this run's dialogs: the page may read a file
// chosen in an open dialog and write one chosen in a save dialog, and no other.
// The paths are compared exactly as the dialog answered them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace hw::platform {

class PickedPaths {
 public:
  void picked_to_read(std::string path) { readable_.insert(std::move(path)); }
  void picked_to_write(std::string path) { writable_.insert(std::move(path)); }

  // nullopt when the page may read (write) `path`; else the refusal text.
  std::optional<std::string> check_read(std::string_view path) const;
  std::optional<std::string> check_write(std::string_view path) const;

 private:
  std::set<std::string, std::less<>> readable_;
  std::set<std::string, std::less<>> writable_;
};

}  // namespace hw::platform
