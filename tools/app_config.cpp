#include "tools/app_config.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <utility>

namespace hw {
namespace {

// ---- The window icon: a clock face drawn at compile time ----

constexpr std::size_t kIconBytes = std::size_t{32} * 32 * 4;  // 32 x 32 RGBA

struct Rgba {
  double r, g, b, a;
};

constexpr double square(double v) { return v * v; }

// Squared distance from (px, py) to the segment (ax, ay)-(bx, by).
constexpr double segment_distance2(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return square(px - (ax + t * dx)) + square(py - (ay + t * dy));
}

// The colour at one point of the 32 x 32 square (centre 16, 16).
constexpr Rgba icon_sample(double x, double y) {
  constexpr Rgba transparent{0, 0, 0, 0};
  constexpr Rgba amber{245, 158, 11, 255};
  constexpr Rgba face{31, 41, 55, 255};
  constexpr Rgba hand{249, 250, 251, 255};
  const double r2 = square(x - 16) + square(y - 16);
  if (r2 > square(15.2)) return transparent;
  if (r2 > square(12.6)) return amber;
  if (r2 < square(1.9)) return amber;
  // Minute hand to 12, hour hand towards 4.
  if (segment_distance2(x, y, 16, 16, 16, 6.2) < square(1.05)) return hand;
  if (segment_distance2(x, y, 16, 16, 21.2, 19.0) < square(1.3)) return hand;
  // Marks at 12, 3, 6 and 9.
  const double marks[4][2] = {{16, 5.6 - 1.6}, {26.4 + 1.6, 16}, {16, 26.4 + 1.6}, {5.6 - 1.6, 16}};
  for (const auto& m : marks) {
    if (square(x - m[0]) + square(y - m[1]) < square(1.2)) return amber;
  }
  return face;
}

// Rounds a non-negative channel value to a byte (std::lround is not constexpr).
constexpr std::uint8_t channel_byte(double value) {
  return static_cast<std::uint8_t>(value + 0.5);  // never negative
}

constexpr std::array<std::uint8_t, kIconBytes> draw_clock_icon() {
  std::array<std::uint8_t, kIconBytes> pixels{};
  constexpr int kSamples = 4;  // per axis
  for (int py = 0; py < 32; ++py) {
    for (int px = 0; px < 32; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba c = icon_sample(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      const std::size_t at = (static_cast<std::size_t>(py) * 32 + px) * 4;
      if (a > 0) {
        pixels[at] = channel_byte(r / a);
        pixels[at + 1] = channel_byte(g / a);
        pixels[at + 2] = channel_byte(b / a);
      }
      pixels[at + 3] = channel_byte(a / (kSamples * kSamples));
    }
  }
  return pixels;
}

constexpr std::array<std::uint8_t, kIconBytes> kClockIcon = draw_clock_icon();

// ---- Grants ----

struct GrantedModule {
  const char* module;
  std::vector<const char*> commands;
};

platform::GrantTable build_grants() {
  const std::vector<GrantedModule> modules = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
               "framework_version"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs", {"read_file", "read_text_file", "write_text_file"}},
      {"global-shortcut", {"is_registered", "register", "unregister", "unregister_all"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"notification", {"is_permission_granted", "notify", "request_permission"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"available_monitors", "close", "current_monitor", "cursor_position", "destroy", "get_all_windows",
                  "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                  "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
                  "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize",
                  "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                  "scale_factor", "set_focus", "show", "start_dragging", "theme", "title", "toggle_maximize",
                  "unmaximize"}},
  };
  const platform::Grant both{true, {"main", "mini-timer"}};
  platform::GrantTable grants;
  for (const auto& m : modules) {
    for (const char* command : m.commands) {
      grants[std::string("plugin:") + m.module + "|" + command].push_back(both);
    }
  }
  // The maximised query comes from two permission sets, so it holds two grants.
  grants["plugin:window|is_maximized"].push_back(both);
  // The native fetch of calendar subscriptions: the main page alone syncs them.
  grants["plugin:http|fetch"].push_back({true, {"main"}});
  return grants;
}

// Scripts only from the app itself (WebAssembly compiled from the app's own
// modules: the PDFs' text shaping); styles from the app and the web-font
// service; images from the app, data URLs and the receipt scheme; connections
// to http(s) for calendar subscriptions.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' data: https://fonts.gstatic.com; "
    "img-src 'self' data: receipt:; "
    "connect-src 'self' http: https:; "
    "object-src 'none'; "
    "base-uri 'self'; "
    "form-action 'none'";

}  // namespace

AppConfig build_app_config() {
  AppConfig app;
  platform::Config& c = app.framework;
  c.display_name = "Hourwick";
  c.program_name = "hourwick";
  c.version = {HOURWICK_VERSION_MAJOR, HOURWICK_VERSION_MINOR, HOURWICK_VERSION_PATCH};
  c.identifier = "app.hourwick.timetracker";

  platform::WindowSpec main;
  main.label = "main";
  main.page = "index.html";
  main.title = c.display_name;
  main.width = 1200;
  main.height = 800;
  main.min_width = 800;
  main.min_height = 600;
  main.decorations = false;
  main.resizable = true;
  main.visible = true;
  main.exit_on_destroy = true;

  platform::WindowSpec mini;
  mini.label = "mini-timer";
  mini.page = "mini-timer.html";
  mini.title = "Timer";
  mini.width = 300;
  mini.height = 80;
  mini.decorations = false;
  mini.resizable = false;
  mini.visible = false;
  mini.always_on_top = true;
  mini.skip_taskbar = true;
  mini.hide_on_close = true;

  c.windows = {main, mini};
  c.open_links = true;
  c.window_icon = platform::Image{32, 32, std::vector<std::uint8_t>(kClockIcon.begin(), kClockIcon.end())};
  c.grants = build_grants();
  c.content_security_policy = kContentSecurityPolicy;
  // A subscription's whole answer within a minute, at most 32 MiB, through at most 5 redirects.
  c.fetch_limits = {60, std::size_t{32} * 1024 * 1024, 5};
  // Window state for every window but the mini-timer; the tray brings the main window back.
  c.keep_window_state = true;
  c.window_state_excluded = {"mini-timer"};
  c.tray_window = "main";

  app.decoration_css = "decoration { box-shadow: none; margin: 0; border: none; } ";
  app.decoration_css_priority = 601;
  app.tray_menu = {{"show", "Show Window"}, {"quit", "Quit"}};
  return app;
}

namespace {

struct ConfigThreadResult {
  AppConfig config;
  std::string error;
  bool ok = false;
};

void* run_build_app_config(void* arg) {
  auto* result = static_cast<ConfigThreadResult*>(arg);
  try {
    result->config = build_app_config();
    result->ok = true;
  } catch (const std::exception& e) {
    result->error = e.what();
  } catch (...) {
    result->error = "unknown failure";
  }
  return nullptr;
}

std::string config_thread_failed(const std::string& what) {
  return "Failed to build the application configuration: " + what;
}

}  // namespace

std::variant<AppConfig, std::string> build_app_config_on_config_thread() {
  constexpr std::size_t kStackSize = std::size_t{8} * 1024 * 1024;
  pthread_attr_t attr;
  if (int e = pthread_attr_init(&attr)) return config_thread_failed(std::strerror(e));
  if (int e = pthread_attr_setstacksize(&attr, kStackSize)) {
    pthread_attr_destroy(&attr);
    return config_thread_failed(std::strerror(e));
  }
  ConfigThreadResult result;
  pthread_t thread;
  const int created = pthread_create(&thread, &attr, run_build_app_config, &result);
  pthread_attr_destroy(&attr);
  if (created != 0) return config_thread_failed(std::strerror(created));
  pthread_setname_np(thread, "build-context");
  if (int e = pthread_join(thread, nullptr)) return config_thread_failed(std::strerror(e));
  if (!result.ok) return config_thread_failed(result.error);
  return std::move(result.config);
}

}  // namespace hw
