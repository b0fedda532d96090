// The framework over GTK 3 and WebKitGTK 4.1: start-up, the web context and
// its schemes, each window with its web view, the main loop, the tray and the
// automation sessions.
#define G_LOG_DOMAIN "hourwick"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/framework.h"
#include "platform/gtk_desktop.h"
#include "platform/gtk_framework.h"
#include "platform/gtk_web_context.h"
#include "platform/script_text.h"
#include "platform/window_state.h"

namespace hw::platform {

// ---- Start-up ----

std::variant<int, std::string> GtkFramework::run_impl() {
  const Config& c = config();
  if (!c.program_name.empty()) g_set_prgname(c.program_name.c_str());
  if (!c.display_name.empty()) g_set_application_name(c.display_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return std::string("Failed to initialize GTK: no display could be opened");

  if (c.window_icon.width > 0 && c.window_icon.rgba.size() == static_cast<std::size_t>(c.window_icon.width) *
                                                                   c.window_icon.height * 4) {
    g_autoptr(GdkPixbuf) pixbuf =
        gdk_pixbuf_new_from_data(c.window_icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, c.window_icon.width,
                                 c.window_icon.height, c.window_icon.width * 4, nullptr, nullptr);
    g_autoptr(GdkPixbuf) copy = gdk_pixbuf_copy(pixbuf);
    gtk_window_set_default_icon(copy);
  }

  desktop_ = create_gtk_desktop(
      [this](std::string_view label) -> GtkWindow* {
        Entry* e = find(label);
        return e ? GTK_WINDOW(e->window) : nullptr;
      },
      c.display_name.empty() ? c.program_name : c.display_name);
  if (c.automation && !c.automation_dialog_answers.empty()) {
    desktop_ = scripted_dialogs(std::move(desktop_), c.automation_dialog_answers);
  }
  if (c.keep_window_state) {
    const std::string id = c.identifier.empty() ? c.program_name : c.identifier;
    g_autofree gchar* path = g_build_filename(g_get_user_config_dir(), id.c_str(), ".window-state.json", nullptr);
    state_file_ = path;
    g_autofree gchar* text = nullptr;
    if (g_file_get_contents(state_file_.c_str(), &text, nullptr, nullptr)) saved_ = parse_saved_windows(text);
  }

  create_context();
  // The windows are created once the loop runs, then the setup step.
  g_idle_add_full(G_PRIORITY_HIGH, on_start, this, nullptr);
  if (!exit_requested_) {
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
  }
  save_states();
  return exit_code_;
}

void GtkFramework::create_context() {
  const Config& c = config();
  const std::string id = c.identifier.empty() ? c.program_name : c.identifier;
  g_autofree gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  g_autofree gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  context_.reset(webkit_web_context_new_with_website_data_manager(data));
  WebKitWebContext* context = context_.get();

  if (c.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), on_app_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());
  // Local files for one window's page, read-only (see LocalFileScheme).
  if (c.local_files && !c.local_files->name.empty()) {
    const std::string name = c.local_files->name;
    webkit_web_context_register_uri_scheme(context, name.c_str(), on_local_file_request, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
  }
  settings_.reset(new_web_settings(c.web_console));
}

gboolean GtkFramework::on_start(gpointer self_ptr) {
  auto* self = static_cast<GtkFramework*>(self_ptr);
  WebKitWebView* first = nullptr;
  for (const WindowSpec& spec : self->config().windows) {
    self->create_window(spec, first);
    if (!first) first = self->windows_.at(spec.label)->view;
  }
  self->run_setup();
  return G_SOURCE_REMOVE;
}

void GtkFramework::create_window(const WindowSpec& spec, WebKitWebView* related) {
  auto entry = std::make_unique<Entry>();
  entry->owner = this;
  entry->label = spec.label;
  Entry* e = entry.get();
  windows_[spec.label] = std::move(entry);
  order_.push_back(spec.label);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, spec.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(spec.width), static_cast<int>(spec.height));
  if (!spec.resizable) gtk_widget_set_size_request(window, static_cast<int>(spec.width), static_cast<int>(spec.height));
  if (spec.min_width || spec.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(spec.min_width.value_or(0));
    geometry.min_height = static_cast<int>(spec.min_height.value_or(0));
    gtk_window_set_geometry_hints(w, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(w, spec.decorations);
  gtk_window_set_resizable(w, spec.resizable);
  gtk_window_set_keep_above(w, spec.always_on_top);
  gtk_window_set_skip_taskbar_hint(w, spec.skip_taskbar);
  if (spec.centered) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  e->window = window;
  const bool restored_visible = keeps_state(spec.label) && saved_.count(spec.label) && saved_.at(spec.label).visible;
  if (keeps_state(spec.label)) {
    restore_state(spec, w);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), e);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), e);
  }

  // Each view has its own content manager, so a message names its window.
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ipc", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::ipc", G_CALLBACK(on_script_message), e);
  const std::string pages = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {pages.c_str(), nullptr};
  const std::string bootstrap = bridge_bootstrap_script(spec.label, secret_for(spec.label));
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);

  const gboolean automation = config().automation;
  GObject* view_object =
      related ? static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                   "user-content-manager", content, "settings", settings_.get(),
                                                   "is-controlled-by-automation", automation, nullptr))
              : static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                                   "user-content-manager", content, "settings", settings_.get(),
                                                   "is-controlled-by-automation", automation, nullptr));
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_object);
  e->view = view;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), e);
  g_signal_connect(view, "create", G_CALLBACK(on_create), e);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), e);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), e);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), e);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), e);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), e);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), e);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, page_address(spec).c_str());
  // A window saved as visible is shown; one saved hidden keeps its configured
  // visibility, so the main window never starts out of reach.
  if (spec.visible || restored_visible) gtk_widget_show(window);
}

// ---- Exit ----

void GtkFramework::exit_impl(int code) {
  for (const std::string& label : order_) capture_state(label);
  save_states();
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_running_ && gtk_main_level() > 0) gtk_main_quit();
}

// ---- The schemes ----

void GtkFramework::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
  serve_app_file(request, static_cast<GtkFramework*>(self)->config());
}

void GtkFramework::on_local_file_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<GtkFramework*>(self_ptr);
  // The scheme is registered only when the configuration names it.
  const std::optional<LocalFileScheme>& scheme = self->config().local_files;
  if (!scheme) return;
  const Entry* e = self->find(scheme->window);
  serve_local_file(request, *scheme, e ? e->view : nullptr);
}

// ---- The tray ----

Failure GtkFramework::create_tray_impl(const std::vector<TrayItem>& items,
                                       std::function<void(std::string_view id)> on_item) {
  const Config& c = config();
  return tray_.create(c.identifier.empty() ? c.program_name : c.identifier, c.window_icon, items, std::move(on_item),
                      [this](bool connected) { tray_connection_changed(connected); });
}

// ---- Automation ----

void GtkFramework::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
  auto* self = static_cast<GtkFramework*>(self_ptr);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->config().program_name.c_str());
  const Config::Version& version = self->config().version;
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* GtkFramework::on_automation_create_view(WebKitAutomationSession*, gpointer self_ptr) {
  auto* self = static_cast<GtkFramework*>(self_ptr);
  for (const std::string& label : self->order_) {
    if (Entry* e = self->find(label)) return e->view;
  }
  return nullptr;
}

std::unique_ptr<Framework> create_gtk_framework() { return std::make_unique<GtkFramework>(); }

}  // namespace hw::platform
