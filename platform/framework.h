// The window framework: windows with one web view each, the pages served from
// the app's own scheme, the command bridge with its sender and grant checks,
// the event bus between the pages, the close request, decoration and tray.
//
// One engine with a small public face: the public methods are non-virtual and
// hold the rules (which window, which grant, what a close does); each forwards
// to a protected *_impl method that a backend implements over a toolkit
// (GtkFramework, gtk_framework.h, over GTK 3 and WebKitGTK). Tests drive the
// rules through a backend that only records. Nothing here knows a command,
// record or table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/config.h"

namespace hw::platform {

class Desktop;

// nullopt on success, else the error text.
using Failure = std::optional<std::string>;

// The answer to one page call: a JSON text to resolve with, or an error text to reject with.
struct CallReply {
  bool ok = false;
  std::string text;
  static CallReply value(std::string json) { return {true, std::move(json)}; }
  static CallReply error(std::string message) { return {false, std::move(message)}; }
};

// Answers one page call; it may be called later than the call itself (a
// dialog answers when the user closes it), and only once.
using Responder = std::function<void(CallReply)>;

// Where a call came from, as the backend sees it.
struct CallOrigin {
  std::string_view window;    // label of the window whose view received the message
  std::string_view page_uri;  // that view's current top-level address
};

struct WindowState {
  bool visible = false;
  bool maximized = false;
  bool minimized = false;
};

// What a close request of one window did.
enum class CloseAction { AskedPage, Hid, Destroyed, None };

// The address scheme and origin of the embedded pages.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
// The event that carries a window's close request to its page.
inline constexpr std::string_view kCloseRequestedEvent = "hourwick:close-requested";

class Framework {
 public:
  using SetupStep = std::function<Failure(Framework&)>;
  // One call of a plugin module's page-side command. The views live only
  // until the handler returns; a handler that answers later copies what it keeps.
  struct PluginCall {
    std::string_view window;
    std::string_view command;
    std::string_view args_json;
  };
  using PluginHandler = std::function<void(const PluginCall& call, Responder respond)>;

  Framework();
  virtual ~Framework();
  Framework(const Framework&) = delete;
  Framework& operator=(const Framework&) = delete;

  // ---- Set-up, before run ----
  void set_command_handler(CommandHandler handler);
  // Runs once when the loop has started and every window exists.
  void set_setup(SetupStep step);
  // Routes "plugin:<module>|..." calls (after the grant check) to `handler`.
  void register_plugin(std::string module, PluginHandler handler);

  // The desktop's dialogs, notifications, links and key grabs (once run() has started).
  Desktop& desktop() { return desktop_impl(); }

  // Creates the windows of `config` once the event loop runs, then the setup
  // step, and runs the loop until exit() or the end of an exit_on_destroy
  // window. Answers the exit code, or the error text when it cannot run or
  // the setup step failed.
  std::variant<int, std::string> run(Config config);

  // ---- Windows, by label ----
  bool has_window(std::string_view label) const;
  Failure show(std::string_view label);
  // Hides; the tray's window is minimised instead while no tray host shows the icon.
  Failure hide(std::string_view label);
  Failure focus(std::string_view label);
  Failure minimize(std::string_view label);
  Failure maximize(std::string_view label);
  Failure unmaximize(std::string_view label);
  Failure toggle_maximize(std::string_view label);
  std::optional<WindowState> window_state(std::string_view label) const;
  Failure start_dragging(std::string_view label);
  Failure destroy(std::string_view label);
  // A close as the desktop asks for it (see close_requested).
  CloseAction request_close(std::string_view label);
  // Ends the event loop with this exit code.
  void exit(int code);

  // ---- Events to the pages ----
  void emit(std::string_view event, std::string_view payload_json);
  void emit_to(std::string_view window, std::string_view event, std::string_view payload_json);
  bool listens(std::string_view window, std::string_view event) const;

  // ---- Decoration and tray, for the setup step ----
  // Adds a style sheet for the screen of the window at the given priority.
  void add_screen_css(std::string_view label, std::string_view css, int priority);
  // Gives the window an empty title bar of height 0 (standard error silenced meanwhile).
  void set_empty_title_bar(std::string_view label);
  // The tray icon (the configured window icon) with a menu; `on_item` gets the chosen id.
  Failure create_tray(const std::vector<TrayItem>& items, std::function<void(std::string_view id)> on_item);

  // ---- Entry points of the backend (public for tests) ----
  // One call from a page: "<secret>\n<name>\n<arguments JSON>", answered through `respond`.
  // Long arguments may come in pieces: names "+0", "+1", ... carry the text in
  // order (each answered null), and "+<name>" the last piece and the call.
  void handle_message(const CallOrigin& origin, std::string_view message, Responder respond);
  // The same for a call that is answered at once (tests); a call still
  // waiting for its answer reads as an error.
  CallReply handle_message(const CallOrigin& origin, std::string_view message);
  // The window is gone: its listeners go, and an exit_on_destroy window ends the loop.
  void window_destroyed(std::string_view label);
  // The tray host went away or came back: a window hidden into the tray comes back then.
  void tray_connection_changed(bool connected);

  const Config& config() const { return config_; }
  // The secret that the window's page carries in its calls.
  const std::string& secret_for(std::string_view label) const;
  // The address of the window's page.
  std::string page_address(const WindowSpec& spec) const;

 protected:
  const WindowSpec* spec(std::string_view label) const;
  // Runs the setup step; a failure ends the loop, and run() answers its text.
  void run_setup();

  virtual std::variant<int, std::string> run_impl() = 0;
  virtual bool has_window_impl(std::string_view label) const = 0;
  virtual void show_impl(std::string_view label) = 0;
  virtual void hide_impl(std::string_view label) = 0;
  virtual void focus_impl(std::string_view label) = 0;
  virtual void minimize_impl(std::string_view label) = 0;
  virtual void maximize_impl(std::string_view label) = 0;
  virtual void unmaximize_impl(std::string_view label) = 0;
  virtual WindowState window_state_impl(std::string_view label) const = 0;
  virtual void start_dragging_impl(std::string_view label) = 0;
  // Destroys the window after the current call has been answered.
  virtual void destroy_impl(std::string_view label) = 0;
  // Whether the window's page can still answer (its web process lives and responds).
  virtual bool page_alive_impl(std::string_view label) const = 0;
  virtual void eval_impl(std::string_view label, const std::string& script) = 0;
  virtual void exit_impl(int code) = 0;
  virtual void add_screen_css_impl(std::string_view label, std::string_view css, int priority) = 0;
  virtual void set_empty_title_bar_impl(std::string_view label) = 0;
  virtual Failure create_tray_impl(const std::vector<TrayItem>& items,
                                   std::function<void(std::string_view id)> on_item) = 0;
  virtual bool tray_connected_impl() const = 0;
  virtual Desktop& desktop_impl() = 0;

 private:
  void call_plugin(std::string_view window, std::string_view key, std::string_view args_json, Responder respond);
  CallReply window_command(std::string_view window, std::string_view command);
  CallReply event_command(std::string_view window, std::string_view command, std::string_view args_json);
  Failure missing(std::string_view label) const;

  Config config_;
  CommandHandler commands_;
  SetupStep setup_;
  Failure setup_failure_;
  std::map<std::string, PluginHandler, std::less<>> plugins_;
  std::map<std::string, std::string, std::less<>> secrets_;  // window label -> secret
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> listeners_;  // window -> events
  // The pieces of a call's arguments received so far, by window.
  struct Pieces {
    std::string text;
    uint64_t next = 0;  // the index the next piece must have
    bool broken = false;
  };
  std::map<std::string, Pieces, std::less<>> pieces_;
};

// Whether an event name is acceptable: non-empty; letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view event);

// The GTK 3 + WebKitGTK 4.1 backend.
std::unique_ptr<Framework> create_gtk_framework();

}  // namespace hw::platform
