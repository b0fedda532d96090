// What the window layer is built from: its own plain configuration, filled by
// the program's entry point. No GTK types here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_fetch.h"

namespace hw::platform {

struct WindowSpec {
  std::string label;
  std::string page;  // path of the embedded file to show, without the leading "/"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool centered = false;
  bool hide_on_close = false;    // a close from the desktop hides the window
  bool exit_on_destroy = false;  // the program ends when the window is destroyed
};

// Who may call one framework or plugin command: window labels matched exactly.
// Only the program's own pages ("local") are ever granted anything.
struct Grant {
  bool local = true;
  std::vector<std::string> windows;
};
using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The embedded page files: the bytes stored under an absolute path ("/index.html"), or nothing.
using FileProvider = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view path)>;

// A scheme through which one window's page shows local files by their absolute
// path, read-only: "<name>://localhost<path>", each byte of the path that has
// no place in an address percent-encoded. A request is answered only when it
// comes from the view of `window` and `allowed` admits its path, and only with
// a regular file reached through no link, whose first bytes show one of
// `types` (see mime_type_of_content), served as that type; everything else is
// refused. The program decides which paths and which types.
struct LocalFileScheme {
  std::string name;
  std::string window;
  std::function<bool(std::string_view path)> allowed;
  std::vector<std::string> types;
};

struct Config {
  std::string program_name;   // the X11 class and process-visible name ("hourwick")
  std::string display_name;   // the application's name for the desktop ("Hourwick")
  std::string identifier;     // reverse-domain; names the per-user data directory
  struct Version {
    unsigned major = 0, minor = 0, patch = 0;
  } version;                  // of the program, as WebDriver sessions report it
  std::vector<WindowSpec> windows;
  GrantTable grants;
  Image window_icon;
  FileProvider files;
  std::string content_security_policy;  // sent with every page file
  bool open_links = false;    // links leave the pages to the desktop's handler
  // The window the tray brings back: it is never hidden while no tray host shows the icon.
  std::string tray_window;
  // Window-state persistence: every window but these has its size, position,
  // maximised, full-screen, visible and decorated state saved when the program
  // ends or the window closes, and restored when it is created; the file is
  // ".window-state.json" in the user's configuration directory for `identifier`.
  bool keep_window_state = false;
  std::vector<std::string> window_state_excluded;
  bool automation = false;    // let WebKitWebDriver drive the program
  // With automation only: a file whose lines answer the dialogs (see scripted_dialogs).
  std::string automation_dialog_answers;
  bool web_console = false;   // copy the pages' console to standard output
  FetchLimits fetch_limits;   // of the pages' native fetch ("plugin:http|fetch")
  std::optional<LocalFileScheme> local_files;
};

// The answer of the program's command handler to one call.
struct CommandAnswer {
  enum class Kind { NotFound, Ok, Error };
  Kind kind = Kind::NotFound;
  std::string text;  // Ok: the result as JSON text; Error: the error text
};

// The program's commands: (name, arguments as JSON text, calling window's label).
using CommandHandler =
    std::function<CommandAnswer(std::string_view name, std::string_view args_json, std::string_view window)>;

struct TrayItem {
  std::string id;
  std::string text;
};

}  // namespace hw::platform
