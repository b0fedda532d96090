// The tray icon and its menu through the application-indicator library,
// loaded at run time (Ayatana's first, then the older one).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"

namespace hw::platform {

class IndicatorTray {
 public:
  IndicatorTray() = default;
  IndicatorTray(const IndicatorTray&) = delete;
  IndicatorTray& operator=(const IndicatorTray&) = delete;
  ~IndicatorTray();

  // Loads the library, writes the icon where the tray host can read it, and
  // shows the indicator with the menu once the session bus is connected.
  // Answers the error text on failure.
  std::optional<std::string> create(const std::string& id, const Image& icon, const std::vector<TrayItem>& items,
                                    std::function<void(std::string_view id)> on_item,
                                    std::function<void(bool connected)> on_connection);
  // Whether a tray host shows the icon now.
  bool connected() const { return connected_; }

 private:
  static void on_activate(void* menu_item, void* self);
  static void on_connection_changed(void* indicator, int connected, void* self);
  void show_indicator();
  void check_registered();

  void* library_ = nullptr;
  void* indicator_ = nullptr;
  void* menu_ = nullptr;
  bool connected_ = false;
  int remade_ = 0;  // how many times the indicator was made anew (check_registered)
  std::string id_;
  std::string icon_dir_;
  std::function<void(std::string_view)> on_item_;
  std::function<void(bool)> on_connection_;
};

// The library names, in the order they are tried.
const std::vector<std::string>& indicator_library_names();

}  // namespace hw::platform
