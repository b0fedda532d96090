// The built-in application configuration: identity, the two windows, the
// permission grants for the window framework's own page-side commands, the
// plugin configuration, the default window icon, the page security policy and
// the main window's decoration and tray menu. Plain data, fixed at build time;
// the window layer receives a copy in its own terms (tools/main.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hw {

struct WindowConfig {
  std::string label;
  std::string page;  // relative to the embedded web files
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool transparent = false;
  bool centered = false;
  // A close asked for by the desktop hides the window instead (it can be opened again).
  bool hide_on_close = false;
  // The program ends when this window is destroyed.
  bool exit_on_destroy = false;
};

// One grant of a framework or plugin command: to the program's own embedded
// pages ("local"), in the windows whose labels match exactly.
struct PermissionGrant {
  std::string context = "local";
  std::vector<std::string> windows;
};

// "plugin:<module>|<command>" -> its grants. Sorted by key.
using PermissionGrants = std::map<std::string, std::vector<PermissionGrant>>;

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, row by row
};

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct AppConfig {
  // Identity and package.
  std::string product_name;
  std::string package_name;
  std::string version_text;
  SemanticVersion version;
  std::string description;
  std::vector<std::string> authors;
  std::string identifier;  // reverse-domain; names the framework's per-user directories

  // Build settings: where the page build comes from, and the development server.
  std::string frontend_dist;
  std::string dev_url;

  std::vector<WindowConfig> windows;  // in creation order
  std::vector<std::string> bundle_icons;
  std::string plugin_config_json;  // {"shell":{"open":true}}
  bool shell_open_links = false;   // the same, read out
  RgbaImage default_window_icon;   // also the tray icon
  PermissionGrants grants;

  // The content-security policy sent with every embedded page file.
  std::string content_security_policy;

  // The limits of the main page's native fetch (calendar subscriptions).
  int fetch_timeout_seconds = 0;
  std::size_t fetch_max_body_bytes = 0;
  int fetch_max_redirects = 0;

  // Main-window decoration and tray.
  std::string decoration_css;
  int decoration_css_priority = 0;
  std::vector<TrayMenuItem> tray_menu;  // in menu order
};

// The complete configuration. Cannot fail on the built-in values.
AppConfig build_context();

// build_context on a named thread with an 8 MiB stack, waited for at once.
// Ends the process with a message when the thread cannot run.
AppConfig build_context_on_config_thread();

// The compiled-in 32 x 32 RGBA window icon (a clock face), 4,096 bytes.
const std::array<std::uint8_t, 32 * 32 * 4>& default_window_icon_rgba();

}  // namespace hw
