// The windows' kept state: put back on a window as it is created, followed as
// the window changes, and written to the state file.
#define G_LOG_DOMAIN "hourwick"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gtk_framework.h"
#include "platform/window_state.h"

namespace hw::platform {

// ---- Window state ----

bool GtkFramework::keeps_state(std::string_view label) const {
  const auto& excluded = config().window_state_excluded;
  return !state_file_.empty() && std::find(excluded.begin(), excluded.end(), label) == excluded.end();
}

void GtkFramework::restore_state(const WindowSpec& spec, GtkWindow* window) {
  auto it = saved_.find(spec.label);
  if (it == saved_.end()) return;
  const SavedWindow& s = it->second;
  if (spec.resizable) {
    const int width = std::max(s.width, static_cast<int>(spec.min_width.value_or(0)));
    const int height = std::max(s.height, static_cast<int>(spec.min_height.value_or(0)));
    gtk_window_set_default_size(window, width, height);
  }
  std::vector<ScreenRect> monitors;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
    monitors.push_back({r.x, r.y, r.width, r.height});
  }
  if (position_on_screen(s, monitors)) gtk_window_move(window, s.x, s.y);
  gtk_window_set_decorated(window, s.decorated);
  if (s.maximized) gtk_window_maximize(window);
  if (s.fullscreen) gtk_window_fullscreen(window);
}

// Takes the window's visibility and decoration now; size, position and the
// maximised and full-screen states are followed as they change.
void GtkFramework::capture_state(const std::string& label) {
  Entry* e = find(label);
  if (!e || !keeps_state(label)) return;
  GtkWindow* w = GTK_WINDOW(e->window);
  SavedWindow& s = saved_[label];
  if (s.width <= 0) gtk_window_get_size(w, &s.width, &s.height);
  s.visible = gtk_widget_get_visible(e->window);
  s.decorated = gtk_window_get_decorated(w);
}

gboolean GtkFramework::on_configure(GtkWidget* widget, GdkEvent*, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  SavedWindow& s = e->owner->saved_[e->label];
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  if (!(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
    gtk_window_get_size(GTK_WINDOW(widget), &s.width, &s.height);
    gtk_window_get_position(GTK_WINDOW(widget), &s.x, &s.y);
    s.has_position = true;
  }
  return FALSE;
}

gboolean GtkFramework::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  SavedWindow& s = e->owner->saved_[e->label];
  s.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  s.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// Written to a temporary file beside it, then renamed into place.
void GtkFramework::save_states() {
  if (state_file_.empty()) return;
  SavedWindows kept;
  for (const auto& [label, s] : saved_) {
    if (keeps_state(label) && s.width > 0 && s.height > 0) kept[label] = s;
  }
  g_autofree gchar* folder = g_path_get_dirname(state_file_.c_str());
  g_mkdir_with_parents(folder, 0700);
  const std::string text = saved_windows_json(kept);
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents(state_file_.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error)) {
    g_warning("Cannot save the window state: %s", error ? error->message : "unknown error");
  }
}

}  // namespace hw::platform
