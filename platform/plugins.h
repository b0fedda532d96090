// The framework's plugins: the page-side commands for links ("shell"),
// dialogs ("dialog"), file access ("fs"), notifications ("notification"),
// global shortcuts ("global-shortcut") and fetching http(s) addresses ("http"). The framework checks each call against
// the window's grants before it gets here; these rules then decide what the
// call may do, and reach the desktop only through Framework::desktop().
// (Window-state persistence is the framework's own: Config::keep_window_state.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/accelerator.h"
#include "platform/framework.h"
#include "platform/picked_paths.h"

namespace hw::platform {

// The event that carries a global shortcut's reports to the page that
// registered it: {"shortcut": text as registered, "id": n, "state": "Pressed" | "Released"}.
inline constexpr std::string_view kShortcutEvent = "hourwick:global-shortcut";

class Plugins {
 public:
  // Registers the six modules with the framework (links, dialogs, file
  // access, notifications, global shortcuts, fetching, in that order).
  explicit Plugins(Framework& framework);
  Plugins(const Plugins&) = delete;
  Plugins& operator=(const Plugins&) = delete;

  // The files chosen in this run's dialogs: the only ones the page may read or write.
  const PickedPaths& picked_paths() const { return paths_; }

 private:
  using Call = Framework::PluginCall;
  void shell(const Call& call, const Responder& respond);
  void dialog(const Call& call, const Responder& respond);
  void fs(const Call& call, const Responder& respond);
  void notification(const Call& call, const Responder& respond);
  void global_shortcut(const Call& call, const Responder& respond);
  void http(const Call& call, const Responder& respond);

  struct Shortcut {
    std::string text;    // as the page registered it
    std::string window;  // whose page gets the reports
    Accelerator keys;
    int id = 0;
  };
  void report(const Shortcut& shortcut, bool pressed);

  Framework& framework_;
  PickedPaths paths_;
  std::vector<Shortcut> shortcuts_;
  int next_shortcut_id_ = 1;
};

}  // namespace hw::platform
