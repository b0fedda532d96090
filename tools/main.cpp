// The program's entry point: prepares the environment, then starts the
// application in a fixed order and runs the window framework's event loop.
//
//   hourwick [--automation]
//
// --automation lets WebKitWebDriver drive the program (tests only). With it,
// and only with it, HOURWICK_AUTOMATION_DIALOGS may name a file whose lines
// answer the dialogs in place of a person (see platform/desktop.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "billing/template_files.h"
#include "core/app_config.h"
#include "core/dispatch.h"
#include "core/environment.h"
#include "core/startup.h"
#include "core/window_host.h"
#include "platform/framework.h"
#include "platform/logging.h"
#include "platform/plugins.h"
#include "platform/web_files.h"

namespace {

namespace platform = hw::platform;

// The windows as the commands see them, over the framework's windows.
class FrameworkWindows final : public hw::WindowHost {
 public:
  FrameworkWindows(platform::Framework& framework, const platform::Plugins& plugins)
      : framework_(framework), plugins_(plugins) {}
  bool has_window(std::string_view label) override { return framework_.has_window(label); }
  std::optional<std::string> show(std::string_view label) override { return framework_.show(label); }
  std::optional<std::string> hide(std::string_view label) override { return framework_.hide(label); }
  std::optional<std::string> focus(std::string_view label) override { return framework_.focus(label); }
  void exit(int code) override { framework_.exit(code); }
  std::optional<std::string> check_write_path(const std::string& path) override {
    return plugins_.picked_paths().check_write(path);
  }

 private:
  platform::Framework& framework_;
  const platform::Plugins& plugins_;
};

// The tray menu: "show" brings the main window back and focuses it, "quit"
// ends the program at once (the page is not asked).
void on_menu_event(platform::Framework& framework, std::string_view id) {
  if (id == "quit") {
    framework.exit(0);
  } else if (id == "show") {
    if (!framework.has_window("main")) return;
    (void)framework.show("main");
    (void)framework.focus("main");
  }
}

// Run once the loop has started and both windows exist: strip what GTK still
// draws around the main window, then build the tray icon with its menu.
std::optional<std::string> setup_main_window_and_tray(platform::Framework& framework, const hw::AppConfig& config) {
  if (framework.has_window("main")) {
    framework.add_screen_css("main", config.decoration_css, config.decoration_css_priority);
    framework.set_empty_title_bar("main");
  }
  if (config.default_window_icon.rgba.empty()) hw::fatal("The configuration has no window icon", "broken build");
  std::vector<platform::TrayItem> items;
  for (const hw::TrayMenuItem& item : config.tray_menu) items.push_back({item.id, item.text});
  return framework.create_tray(items, [&framework](std::string_view id) { on_menu_event(framework, id); });
}

// The framework's own configuration, from the program's.
platform::Config framework_config(const hw::AppConfig& app, bool automation, bool web_console) {
  platform::Config c;
  c.program_name = app.package_name;
  c.display_name = app.product_name;
  c.identifier = app.identifier;
  c.version = app.version_text;
  for (const hw::WindowConfig& w : app.windows) {
    platform::WindowSpec s;
    s.label = w.label;
    s.page = w.page;
    s.title = w.title;
    s.width = w.width;
    s.height = w.height;
    s.min_width = w.min_width;
    s.min_height = w.min_height;
    s.decorations = w.decorations;
    s.resizable = w.resizable;
    s.visible = w.visible;
    s.always_on_top = w.always_on_top;
    s.skip_taskbar = w.skip_taskbar;
    s.centered = w.centered;
    s.hide_on_close = w.hide_on_close;
    s.exit_on_destroy = w.exit_on_destroy;
    c.windows.push_back(std::move(s));
  }
  for (const auto& [key, grants] : app.grants) {
    for (const hw::PermissionGrant& g : grants) c.grants[key].push_back({g.context == "local", g.windows});
  }
  c.window_icon = {app.default_window_icon.width, app.default_window_icon.height, app.default_window_icon.rgba};
  c.files = platform::find_web_file;
  c.content_security_policy = app.content_security_policy;
  c.fetch_limits = {app.fetch_timeout_seconds, app.fetch_max_body_bytes, app.fetch_max_redirects};
  c.open_links = app.shell_open_links;
  // Window state for every window but the mini-timer.
  c.keep_window_state = true;
  c.window_state_excluded = {"mini-timer"};
  c.tray_window = "main";
  c.automation = automation;
  if (automation) c.automation_dialog_answers = hw::environment_value("HOURWICK_AUTOMATION_DIALOGS").value_or("");
  c.web_console = web_console;
  return c;
}

platform::CommandAnswer to_answer(hw::DispatchAnswer answer) {
  using Kind = hw::DispatchAnswer::Kind;
  switch (answer.kind) {
    case Kind::Ok: return {platform::CommandAnswer::Kind::Ok, std::move(answer.text)};
    case Kind::Error: return {platform::CommandAnswer::Kind::Error, std::move(answer.text)};
    case Kind::NotFound: break;
  }
  return {platform::CommandAnswer::Kind::NotFound, {}};
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") automation = true;
  }

  hw::prepare_linux_environment();

  // 1. Logging: errors only, unless HOURWICK_LOG says otherwise.
  const platform::LogFilter log_filter = platform::parse_log_filter(hw::environment_value("HOURWICK_LOG"));
  platform::install_log_writer(log_filter, platform::parse_log_style(hw::environment_value("HOURWICK_LOG_STYLE")));

  // 2. Desktop integration inside an application image.
  hw::install_desktop_integration_from_environment();

  // 3-6. Data directory, database, schema and default settings, invoice templates.
  std::unique_ptr<hw::AppState> state = hw::open_app_state(hw::default_data_dir(), hw::seed_default_templates);

  // 7. The window framework and its plugins: window state (configured below,
  // in framework_config), then links, dialogs, files, notifications, global shortcuts.
  std::unique_ptr<platform::Framework> framework = platform::create_gtk_framework();
  platform::Plugins plugins(*framework);

  // 8. The managed state, with the windows as the commands reach them.
  FrameworkWindows windows(*framework, plugins);
  hw::Core core{*state, windows};

  // 9. The command dispatcher, then the setup step.
  framework->set_command_handler([&core](std::string_view name, std::string_view args, std::string_view) {
    return to_answer(hw::dispatch_command(core, name, args));
  });
  hw::AppConfig config;
  framework->set_setup([&config](platform::Framework& f) { return setup_main_window_and_tray(f, config); });

  // 10. The built-in configuration, on its own thread with an 8 MiB stack.
  config = hw::build_context_on_config_thread();

  // 11. The event loop, until the program is asked to end.
  const bool web_console = log_filter.most_verbose() >= platform::LogLevel::Debug;
  auto result = framework->run(framework_config(config, automation, web_console));
  if (auto* error = std::get_if<std::string>(&result)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  return std::get<int>(result);
}
