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
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "billing/expenses.h"
#include "billing/template_files.h"
#include "core/dispatch.h"
#include "core/environment.h"
#include "core/startup.h"
#include "core/window_host.h"
#include "platform/folder_guard.h"
#include "platform/framework.h"
#include "platform/logging.h"
#include "platform/plugins.h"
#include "platform/web_files.h"
#include "tools/app_config.h"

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
  std::optional<std::string> check_read_path(const std::string& path) override {
    return plugins_.picked_paths().check_read(path);
  }

 private:
  platform::Framework& framework_;
  const platform::Plugins& plugins_;
};

// Shows the main window (from the tray or minimised too), raises and focuses it.
void bring_main_window_forward(platform::Framework& framework) {
  if (!framework.has_window("main")) return;
  (void)framework.show("main");
  (void)framework.focus("main");
}

// The tray menu: "show" brings the main window forward, "quit" ends the
// program at once (the page is not asked).
void on_menu_event(platform::Framework& framework, std::string_view id) {
  if (id == "quit") {
    framework.exit(0);
  } else if (id == "show") {
    bring_main_window_forward(framework);
  }
}

// Run once the loop has started and both windows exist: answer later starts
// on this data folder by bringing the main window forward, strip what GTK
// still draws around the main window, then build the tray icon with its menu.
std::optional<std::string> setup_main_window_and_tray(platform::Framework& framework, const hw::AppConfig& config,
                                                      platform::FolderGuard* guard) {
  if (guard != nullptr) guard->listen([&framework] { bring_main_window_forward(framework); });
  if (framework.has_window("main")) {
    framework.add_screen_css("main", config.decoration_css, config.decoration_css_priority);
    framework.set_empty_title_bar("main");
  }
  return framework.create_tray(config.tray_menu, [&framework](std::string_view id) { on_menu_event(framework, id); });
}

// The built-in configuration with this run's switches; the receipt viewer of
// the main window is served the stored receipts alone, and only as the images
// it draws or as PDF documents (the types the receipt chooser offers).
platform::Config framework_config(hw::AppConfig& app, hw::AppState& state, bool automation, bool web_console) {
  platform::Config c = std::move(app.framework);
  c.files = platform::find_web_file;
  c.local_files = platform::LocalFileScheme{"receipt", "main", [&state](std::string_view path) {
                                              std::lock_guard lock(state.db_mutex);
                                              return hw::billing::is_stored_receipt(state.db, path);
                                            },
                                            {"image/png", "image/jpeg", "image/gif", "image/webp", "application/pdf"}};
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

int run(int argc, char** argv) {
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

  // 3. The data directory, held by one program at a time: a start on the
  // folder of a running program brings that program's window forward and ends.
  const std::filesystem::path data_dir = hw::default_data_dir();
  hw::create_data_directory(data_dir);
  platform::FolderClaim claim = platform::FolderClaim::claim(data_dir);
  switch (claim.kind) {
    case platform::FolderClaim::Kind::Handed:
      std::printf("Hourwick already runs on %s: its window was brought forward.\n", data_dir.c_str());
      return 0;
    case platform::FolderClaim::Kind::Unreachable:
      std::fprintf(stderr, "Hourwick already runs on %s, but cannot be asked to show its window: %s\n",
                   data_dir.c_str(), claim.reason.c_str());
      return 1;
    case platform::FolderClaim::Kind::Held:
    case platform::FolderClaim::Kind::Unguarded:
      if (!claim.reason.empty()) std::fprintf(stderr, "%s\n", claim.reason.c_str());
      break;
  }

  // 4-6. Database, schema and default settings, invoice templates.
  std::unique_ptr<hw::AppState> state = hw::open_app_state(data_dir, hw::seed_default_templates);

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
  framework->set_setup(
      [&config, &claim](platform::Framework& f) { return setup_main_window_and_tray(f, config, claim.guard.get()); });

  // 10. The built-in configuration, on its own thread with an 8 MiB stack.
  auto built = hw::build_app_config_on_config_thread();
  if (auto* error = std::get_if<std::string>(&built)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  config = std::move(std::get<hw::AppConfig>(built));

  // 11. The event loop, until the program is asked to end.
  const bool web_console = log_filter.most_verbose() >= platform::LogLevel::Debug;
  auto result = framework->run(framework_config(config, *state, automation, web_console));
  if (auto* error = std::get_if<std::string>(&result)) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  return std::get<int>(result);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
