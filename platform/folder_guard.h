// One program per data folder. The program that starts first on a folder holds
// an exclusive lock on the folder itself (released by the kernel when the
// process ends, however it ends) and listens on a local socket named after the
// folder's identity (device and inode, so every path or link to the folder
// names the same socket). A later start on the same folder finds the lock
// held, asks the holder over that socket to bring its window forward, and ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace hw::platform {

class FolderGuard {
 public:
  ~FolderGuard();
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

  // From now on, on the main context, each later start's request calls
  // `on_request` once and is then told that it was answered. Requests made
  // before this call wait until it.
  void listen(std::function<void()> on_request);

 private:
  friend struct FolderClaim;
  FolderGuard(int folder_fd, int socket_fd);
  struct Service;
  int folder_fd_;
  int socket_fd_;  // -1 when the name was taken (nothing then reaches this program)
  std::unique_ptr<Service> service_;
};

// What a start found on its data folder.
struct FolderClaim {
  enum class Kind {
    Held,        // this process holds the folder: `guard` keeps it until destroyed
    Unguarded,   // the folder could not be locked (missing, unreadable, no locks there): run on without a guard
    Handed,      // another program holds it and has brought its window forward
    Unreachable  // another program holds it but could not be asked: `reason` says why
  };
  Kind kind = Kind::Unguarded;
  std::unique_ptr<FolderGuard> guard;
  std::string reason;

  // Claims `folder` for this process, or asks the program holding it. Waits at
  // most `patience` for a holder that is still starting or just ending.
  static FolderClaim claim(const std::filesystem::path& folder,
                           std::chrono::milliseconds patience = std::chrono::seconds(10));
};

}  // namespace hw::platform
