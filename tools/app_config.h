// The program's built-in configuration: identity, the two windows, the
// permission grants for the window framework's own page-side commands, the
// default window icon, the page security policy, the native fetch's limits,
// and the main window's decoration and tray menu. Plain data, fixed at build
// time, held in the window layer's own types.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/config.h"

namespace hw {

struct AppConfig {
  platform::Config framework;  // what the window layer runs with (the switches of one run are set by main)
  // Main-window decoration and tray, applied by the setup step.
  std::string decoration_css;
  int decoration_css_priority = 0;
  std::vector<platform::TrayItem> tray_menu;  // in menu order
};

// The complete configuration. Cannot fail on the built-in values.
AppConfig build_app_config();

// build_app_config on a named thread with an 8 MiB stack, waited for at once;
// the failure's text when the thread cannot run.
std::variant<AppConfig, std::string> build_app_config_on_config_thread();

}  // namespace hw
