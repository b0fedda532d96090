// Test doubles of the window layer: a framework backend and a desktop that
// only record what the rules asked of them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/framework.h"

namespace hw::platform::testing {

// Dialogs wait until the test answers them; grabs and notifications are recorded.
class FakeDesktop : public Desktop {
 public:
  struct OpenFileDialog {
    std::string window;
    FileDialogRequest request;
    FileDialogDone done;
  };
  struct OpenMessageDialog {
    std::string window;
    MessageRequest request;
    MessageDone done;
  };
  std::deque<OpenFileDialog> file_dialogs;
  std::deque<OpenMessageDialog> message_dialogs;
  std::vector<DesktopNotification> notifications;
  std::vector<std::string> opened;
  std::map<std::string, std::function<void(bool)>> grabs;  // by GTK text
  std::set<std::string> taken;                              // held by another program
  std::optional<std::string> fail;                          // notify and open_uri answer this
  struct Fetch {
    std::string url;
    FetchLimits limits;
    FetchDone done;
  };
  std::deque<Fetch> fetches;  // waiting until the test answers them

  void file_dialog(std::string_view window, const FileDialogRequest& request, FileDialogDone done) override {
    file_dialogs.push_back({std::string(window), request, std::move(done)});
  }
  void message_dialog(std::string_view window, const MessageRequest& request, MessageDone done) override {
    message_dialogs.push_back({std::string(window), request, std::move(done)});
  }
  std::optional<std::string> notify(const DesktopNotification& n) override {
    if (fail) return fail;
    notifications.push_back(n);
    return std::nullopt;
  }
  std::optional<std::string> open_uri(const std::string& uri) override {
    if (fail) return fail;
    opened.push_back(uri);
    return std::nullopt;
  }
  std::optional<std::string> grab_keys(const Accelerator& keys, std::function<void(bool)> on_key) override {
    if (taken.count(keys.gtk_text())) return std::string("another program holds it");
    grabs[keys.gtk_text()] = std::move(on_key);
    return std::nullopt;
  }
  void release_keys(const Accelerator& keys) override { grabs.erase(keys.gtk_text()); }
  void fetch(const std::string& url, const FetchLimits& limits, FetchDone done) override {
    fetches.push_back({url, limits, std::move(done)});
  }

  // The user answers the oldest open dialog.
  void choose(std::optional<std::vector<std::string>> paths) {
    auto d = std::move(file_dialogs.front());
    file_dialogs.pop_front();
    d.done(std::move(paths));
  }
  void answer(bool accepted) {
    auto d = std::move(message_dialogs.front());
    message_dialogs.pop_front();
    d.done(accepted);
  }
};

// A backend that only records what the rules asked of it.
class FakeFramework : public Framework {
 public:
  std::set<std::string, std::less<>> windows{"main", "mini-timer"};
  std::map<std::string, WindowState, std::less<>> states{{"main", {true, false, false}}, {"mini-timer", {}}};
  std::vector<std::string> ops;                             // "hide:main", ...
  std::vector<std::pair<std::string, std::string>> evals;  // (window, script)
  std::set<std::string, std::less<>> dead_pages;
  bool tray_connected = true;
  std::optional<int> exit_code;
  FakeDesktop fake_desktop;

 protected:
  std::variant<int, std::string> run_impl() override {
    run_setup();
    return exit_code.value_or(0);
  }
  bool has_window_impl(std::string_view l) const override { return windows.count(l) > 0; }
  void show_impl(std::string_view l) override { op("show", l), states[std::string(l)].visible = true; }
  void hide_impl(std::string_view l) override { op("hide", l), states[std::string(l)].visible = false; }
  void focus_impl(std::string_view l) override { op("focus", l); }
  void minimize_impl(std::string_view l) override { op("minimize", l), states[std::string(l)].minimized = true; }
  void maximize_impl(std::string_view l) override { op("maximize", l), states[std::string(l)].maximized = true; }
  void unmaximize_impl(std::string_view l) override { op("unmaximize", l), states[std::string(l)].maximized = false; }
  WindowState window_state_impl(std::string_view l) const override { return states.find(l)->second; }
  void start_dragging_impl(std::string_view l) override { op("drag", l); }
  void destroy_impl(std::string_view l) override { op("destroy", l); }
  bool page_alive_impl(std::string_view l) const override { return dead_pages.count(l) == 0; }
  void eval_impl(std::string_view l, const std::string& script) override { evals.emplace_back(l, script); }
  void exit_impl(int code) override { exit_code = code; }
  void add_screen_css_impl(std::string_view l, std::string_view, int) override { op("css", l); }
  void set_empty_title_bar_impl(std::string_view l) override { op("titlebar", l); }
  Failure create_tray_impl(const std::vector<TrayItem>&, std::function<void(std::string_view)>) override {
    return std::nullopt;
  }
  bool tray_connected_impl() const override { return tray_connected; }
  Desktop& desktop_impl() override { return fake_desktop; }

 private:
  void op(const char* what, std::string_view l) { ops.push_back(std::string(what) + ":" + std::string(l)); }
};

// A call as the app's own page in `window` makes it, answered at once or later into `reply`.
inline void page_call(Framework& fw, std::string_view window, std::string_view name, std::string_view args,
                      std::function<void(CallReply)> reply) {
  const std::string page = window == "main" ? "app://localhost/index.html" : "app://localhost/mini-timer.html";
  const std::string message = fw.secret_for(window) + "\n" + std::string(name) + "\n" + std::string(args);
  fw.handle_message({window, page}, message, std::move(reply));
}

}  // namespace hw::platform::testing
