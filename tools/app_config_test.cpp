#include "tools/app_config.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(AppConfig, IdentityAndWindows) {
  const platform::Config c = build_app_config().framework;
  EXPECT_EQ(c.display_name, "Hourwick");
  EXPECT_EQ(c.program_name, "hourwick");
  EXPECT_EQ(c.identifier.size(), 24u);
  EXPECT_EQ(c.version.major, 1u);
  EXPECT_EQ(c.version.minor, 0u);
  EXPECT_EQ(c.version.patch, 2u);
  EXPECT_EQ(c.tray_window, "main");
  EXPECT_TRUE(c.keep_window_state);
  EXPECT_EQ(c.window_state_excluded, std::vector<std::string>{"mini-timer"});
  ASSERT_EQ(c.windows.size(), 2u);

  const platform::WindowSpec& main = c.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Hourwick");
  EXPECT_EQ(main.width, 1200);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.resizable);
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(main.always_on_top);
  EXPECT_FALSE(main.skip_taskbar);
  EXPECT_FALSE(main.hide_on_close);
  EXPECT_TRUE(main.exit_on_destroy);

  const platform::WindowSpec& mini = c.windows[1];
  EXPECT_EQ(mini.label, "mini-timer");
  EXPECT_EQ(mini.page, "mini-timer.html");
  EXPECT_EQ(mini.title, "Timer");
  EXPECT_EQ(mini.width, 300);
  EXPECT_EQ(mini.height, 80);
  EXPECT_FALSE(mini.min_width.has_value());
  EXPECT_FALSE(mini.decorations);
  EXPECT_FALSE(mini.resizable);
  EXPECT_FALSE(mini.visible);
  EXPECT_TRUE(mini.always_on_top);
  EXPECT_TRUE(mini.skip_taskbar);
  EXPECT_TRUE(mini.hide_on_close);
  EXPECT_FALSE(mini.exit_on_destroy);
}

TEST(AppConfig, GrantTable) {
  const platform::GrantTable grants = build_app_config().framework.grants;
  EXPECT_EQ(grants.size(), 115u);
  std::size_t total = 0;
  for (const auto& [key, list] : grants) {
    total += list.size();
    // The native fetch is the main window's alone; everything else both windows'.
    const auto windows = key == "plugin:http|fetch" ? std::vector<std::string>{"main"}
                                                    : std::vector<std::string>{"main", "mini-timer"};
    for (const auto& g : list) {
      EXPECT_TRUE(g.local) << key;
      EXPECT_EQ(g.windows, windows) << key;
    }
  }
  EXPECT_EQ(total, 116u);
  EXPECT_EQ(grants.at("plugin:window|is_maximized").size(), 2u);

  // Granted, from the lists the pages rely on.
  for (const char* key : {"plugin:window|start_dragging", "plugin:window|toggle_maximize", "plugin:window|destroy",
                          "plugin:window|hide", "plugin:event|emit_to", "plugin:fs|read_file",
                          "plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:global-shortcut|register",
                          "plugin:shell|open", "plugin:dialog|save", "plugin:notification|notify"}) {
    EXPECT_TRUE(grants.count(key)) << key;
  }
  // Not granted: setters, unminimize, further file access, register_all, process control.
  for (const char* key : {"plugin:window|set_title", "plugin:window|unminimize", "plugin:window|set_size",
                          "plugin:window|set_always_on_top", "plugin:fs|write_file", "plugin:fs|exists",
                          "plugin:fs|remove", "plugin:global-shortcut|register_all", "plugin:shell|execute",
                          "plugin:shell|spawn", "plugin:shell|kill", "plugin:shell|stdin_write"}) {
    EXPECT_FALSE(grants.count(key)) << key;
  }
}

TEST(AppConfig, LinksDecorationAndTray) {
  const AppConfig c = build_app_config();
  EXPECT_TRUE(c.framework.open_links);
  EXPECT_EQ(c.framework.fetch_limits.timeout_seconds, 60);
  EXPECT_EQ(c.framework.fetch_limits.max_body_bytes, 32u << 20);
  EXPECT_EQ(c.framework.fetch_limits.max_redirects, 5);
  EXPECT_EQ(c.decoration_css, "decoration { box-shadow: none; margin: 0; border: none; } ");
  EXPECT_EQ(c.decoration_css.size(), 58u);
  EXPECT_EQ(c.decoration_css_priority, 601);
  ASSERT_EQ(c.tray_menu.size(), 2u);
  EXPECT_EQ(c.tray_menu[0].id, "show");
  EXPECT_EQ(c.tray_menu[0].text, "Show Window");
  EXPECT_EQ(c.tray_menu[1].id, "quit");
  EXPECT_EQ(c.tray_menu[1].text, "Quit");
}

TEST(AppConfig, WindowIconIsA32x32RgbaClock) {
  const platform::Image icon = build_app_config().framework.window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);     // corners transparent
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);  // the face is opaque
  EXPECT_EQ(alpha(16, 1), 255);   // the rim too
}

TEST(AppConfig, PolicyKeepsScriptsToTheAppItself) {
  const std::string csp = build_app_config().framework.content_security_policy;
  // Nothing but the app's own files runs: no inline script, no eval; its
  // WebAssembly modules may be compiled.
  const std::size_t scripts = csp.find("script-src");
  ASSERT_NE(scripts, std::string::npos);
  EXPECT_EQ(csp.substr(scripts, csp.find(';', scripts) - scripts), "script-src 'self' 'wasm-unsafe-eval'");
  EXPECT_NE(csp.find("object-src 'none'"), std::string::npos);
}

TEST(AppConfig, BuiltOnItsOwnThreadTheSame) {
  const auto built = build_app_config_on_config_thread();
  ASSERT_TRUE(std::holds_alternative<AppConfig>(built));
  const platform::Config& a = std::get<AppConfig>(built).framework;
  const platform::Config b = build_app_config().framework;
  EXPECT_EQ(a.grants.size(), b.grants.size());
  EXPECT_EQ(a.window_icon.rgba, b.window_icon.rgba);
  EXPECT_EQ(a.windows.size(), b.windows.size());
}

}  // namespace
}  // namespace hw
