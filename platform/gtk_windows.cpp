// The windows' own operations: showing, focusing, their state, moving by the
// page's title bar, closing and destroying, and their decoration.
#define G_LOG_DOMAIN "hourwick"

#include <gtk/gtk.h>

#include <string>

#include "platform/framework.h"
#include "platform/gtk_framework.h"

// Last: X11's headers define None as a macro, a name the headers above use.
#include <gdk/gdkx.h>

namespace hw::platform {

// ---- Windows ----

void GtkFramework::show_impl(std::string_view label) {
  GtkWidget* window = find(label)->window;
  gtk_window_deiconify(GTK_WINDOW(window));
  gtk_widget_show(window);
}

void GtkFramework::focus_impl(std::string_view label) {
  GtkWidget* window = find(label)->window;
  // The X server's time now, not this program's last input: the request comes
  // from elsewhere (the tray, a second start), and a window manager that
  // guards focus would take the older time for a window stealing it.
  guint32 now = GDK_CURRENT_TIME;
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) now = gdk_x11_get_server_time(gdk);
  gtk_window_present_with_time(GTK_WINDOW(window), now);
}

WindowState GtkFramework::window_state_impl(std::string_view label) const {
  GtkWidget* window = find(label)->window;
  WindowState state;
  state.visible = gtk_widget_get_visible(window);
  state.maximized = gtk_window_is_maximized(GTK_WINDOW(window));
  if (GdkWindow* gdk = gtk_widget_get_window(window)) {
    state.minimized = (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  return state;
}

void GtkFramework::start_dragging_impl(std::string_view label) {
  Entry* e = find(label);
  GtkWidget* window = e->window;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  // The press that asked for the move may have been released already (the page's
  // request comes late on a busy machine): a move begun now would follow the pointer
  // until the next click, which the window manager would take for itself.
  GdkWindow* gdk = gtk_widget_get_window(window);
  GdkModifierType buttons = static_cast<GdkModifierType>(0);
  if (gdk) gdk_device_get_state(pointer, gdk, nullptr, &buttons);
  if ((buttons & GDK_BUTTON1_MASK) == 0) return;
  // Nor is one begun on the second press of a double click, which the page takes
  // for itself: a request that comes that late belongs to the first press, and a
  // move begun now would take the double click from the page.
  if (e->repeat_press) return;
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window), 1, x, y, GDK_CURRENT_TIME);
}

void GtkFramework::destroy_impl(std::string_view label) {
  // After the current call has been answered: the call may come from the window's own page.
  struct Later {
    GtkFramework* self;
    std::string label;
  };
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* later = static_cast<Later*>(data);
        if (Entry* e = later->self->find(later->label)) {
          later->self->capture_state(later->label);
          later->self->save_states();
          gtk_widget_destroy(e->window);
        }
        return G_SOURCE_REMOVE;
      },
      new Later{this, std::string(label)}, [](gpointer data) { delete static_cast<Later*>(data); });
}

gboolean GtkFramework::on_button_press(GtkWidget*, GdkEventButton* event, gpointer entry_ptr) {
  // A double click comes as a press, then a second press followed by a double press.
  if (event->button == 1) static_cast<Entry*>(entry_ptr)->repeat_press = event->type != GDK_BUTTON_PRESS;
  return FALSE;
}

gboolean GtkFramework::on_delete(GtkWidget*, GdkEvent*, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  e->owner->request_close(e->label);
  return TRUE;  // the framework decides: hide, ask the page, or destroy later
}

void GtkFramework::on_destroy(GtkWidget*, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  e->window = nullptr;
  e->view = nullptr;
  e->owner->window_destroyed(e->label);
}

// ---- Decoration ----

void GtkFramework::add_screen_css_impl(std::string_view label, std::string_view css, int priority) {
  GtkWidget* window = find(label)->window;
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  g_autoptr(GError) error = nullptr;
  gtk_css_provider_load_from_data(provider, css.data(), static_cast<gssize>(css.size()), &error);
  if (GdkScreen* screen = gtk_widget_get_screen(window)) {
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider), static_cast<guint>(priority));
  }
}

void GtkFramework::set_empty_title_bar_impl(std::string_view label) {
  GtkWidget* window = find(label)->window;
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(bar, -1, 0);
  gtk_widget_show(bar);
  // GTK warns about a title bar set on a shown window; the log writer drops that notice.
  gtk_window_set_titlebar(GTK_WINDOW(window), bar);
}

}  // namespace hw::platform
