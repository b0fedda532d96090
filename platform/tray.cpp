#include "platform/tray.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

namespace hw::platform {
namespace {

// The parts of the application-indicator interface that the tray uses.
using IndicatorNew = void* (*)(const char* id, const char* icon_name, int category);
using IndicatorNewWithPath = void* (*)(const char* id, const char* icon_name, int category, const char* path);
using IndicatorSetStatus = void (*)(void* indicator, int status);
using IndicatorSetMenu = void (*)(void* indicator, GtkMenu* menu);
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;
constexpr const char* kIconName = "hourwick-tray-icon";

// Writes the icon as a PNG file into a directory of its own; answers the directory.
std::string write_icon(const std::string& id, const Image& icon) {
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return {};
  }
  g_autofree gchar* dir = g_build_filename(g_get_user_runtime_dir(), id.c_str(), "tray", nullptr);
  std::string result;
  if (g_mkdir_with_parents(dir, 0700) == 0) {
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                           icon.height, icon.width * 4, nullptr, nullptr);
    g_autofree gchar* file = g_strconcat(dir, "/", kIconName, ".png", nullptr);
    if (gdk_pixbuf_save(pixbuf, file, "png", nullptr, nullptr)) result = dir;
  }
  return result;
}

}  // namespace

const std::vector<std::string>& indicator_library_names() {
  static const std::vector<std::string> names = {"libayatana-appindicator3.so.1", "libappindicator3.so.1",
                                                 "libayatana-appindicator3.so", "libappindicator3.so"};
  return names;
}

// The indicator lives as long as the program; the library stays loaded.
IndicatorTray::~IndicatorTray() = default;

void IndicatorTray::on_activate(void* menu_item, void* self) {
  auto* tray = static_cast<IndicatorTray*>(self);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(menu_item), "hourwick-item-id"));
  if (tray->on_item_ && id) tray->on_item_(id);
}

void IndicatorTray::on_connection_changed(void*, int connected, void* self) {
  auto* tray = static_cast<IndicatorTray*>(self);
  tray->connected_ = connected != 0;
  if (tray->on_connection_) tray->on_connection_(tray->connected_);
}

std::optional<std::string> IndicatorTray::create(const std::string& id, const Image& icon,
                                                 const std::vector<TrayItem>& items,
                                                 std::function<void(std::string_view id)> on_item,
                                                 std::function<void(bool connected)> on_connection) {
  for (const std::string& name : indicator_library_names()) {
    library_ = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library_) break;
  }
  if (!library_) return std::string("Failed to load ayatana-appindicator3 or appindicator3 dynamic library");
  if (!dlsym(library_, "app_indicator_new") || !dlsym(library_, "app_indicator_set_status") ||
      !dlsym(library_, "app_indicator_set_menu")) {
    return std::string("The tray library lacks the indicator functions");
  }

  on_item_ = std::move(on_item);
  on_connection_ = std::move(on_connection);
  GtkWidget* menu = gtk_menu_new();
  for (const TrayItem& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    g_object_set_data_full(G_OBJECT(entry), "hourwick-item-id", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(entry, "activate", G_CALLBACK(on_activate), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  menu_ = g_object_ref_sink(menu);

  id_ = id;
  icon_dir_ = write_icon(id, icon);
  // The indicator watches for the tray host and connects to the session bus at
  // once, each on its own; should the host's name be found first, it reaches
  // the host without a connection and never registers (seen on a busy machine).
  // It is made once the session bus is connected, so that its own connection
  // comes at once; the loop goes on meanwhile.
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer self) {
        g_autoptr(GError) error = nullptr;
        g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
        static_cast<IndicatorTray*>(self)->show_indicator();
      },
      this);
  return std::nullopt;
}

void IndicatorTray::show_indicator() {
  auto indicator_new = reinterpret_cast<IndicatorNew>(dlsym(library_, "app_indicator_new"));
  auto indicator_new_with_path = reinterpret_cast<IndicatorNewWithPath>(dlsym(library_, "app_indicator_new_with_path"));
  auto set_status = reinterpret_cast<IndicatorSetStatus>(dlsym(library_, "app_indicator_set_status"));
  auto set_menu = reinterpret_cast<IndicatorSetMenu>(dlsym(library_, "app_indicator_set_menu"));
  if (!icon_dir_.empty() && indicator_new_with_path) {
    indicator_ = indicator_new_with_path(id_.c_str(), kIconName, kCategoryApplicationStatus, icon_dir_.c_str());
  } else {
    indicator_ = indicator_new(id_.c_str(), kIconName, kCategoryApplicationStatus);
  }
  if (!indicator_) {
    g_warning("The tray icon could not be created");
    return;
  }
  g_signal_connect(indicator_, "connection-changed", G_CALLBACK(on_connection_changed), this);
  set_status(indicator_, kStatusActive);
  set_menu(indicator_, GTK_MENU(menu_));
  gboolean connected = FALSE;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(indicator_), "connected")) {
    g_object_get(indicator_, "connected", &connected, nullptr);
  }
  connected_ = connected;
  check_registered();
}

// The library learns of a tray host that is already there through its own
// watch of the host's name and, apart from it, of its own bus connection;
// should the host be found before the connection is up (seen on a busy
// machine), the indicator never registers with that host. An indicator still
// unregistered a while after it was made, while a host is there, is made
// anew (a few times at most).
void IndicatorTray::check_registered() {
  constexpr guint kWaitSeconds = 5;
  constexpr int kMostRemade = 3;
  g_timeout_add_seconds(
      kWaitSeconds,
      [](gpointer self) -> gboolean {
        auto* tray = static_cast<IndicatorTray*>(self);
        if (tray->connected_ || tray->remade_ >= kMostRemade || !tray->indicator_) return G_SOURCE_REMOVE;
        g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return G_SOURCE_REMOVE;
        g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
            nullptr, nullptr);
        gboolean host = FALSE;
        if (owned) g_variant_get(owned, "(b)", &host);
        // Without a host the library registers on its own once one comes.
        if (!host) return G_SOURCE_REMOVE;
        tray->remade_ += 1;
        g_signal_handlers_disconnect_by_data(tray->indicator_, tray);
        g_object_unref(tray->indicator_);
        tray->indicator_ = nullptr;
        tray->show_indicator();
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace hw::platform
