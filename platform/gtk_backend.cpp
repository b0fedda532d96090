// The framework over GTK 3 and WebKitGTK 4.1: one GtkWindow with one
// WebKitWebView per configured window, all views in one web context (the
// second created as a related view, so both share one web process).
#define G_LOG_DOMAIN "hourwick"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/framework.h"
#include "platform/gtk_desktop.h"
#include "platform/gtk_web_context.h"
#include "platform/navigation.h"
#include "platform/script_text.h"
#include "platform/tray.h"
#include "platform/window_state.h"

namespace hw::platform {
namespace {

class GtkFramework final : public Framework {
 public:
  ~GtkFramework() override = default;

 protected:
  std::variant<int, std::string> run_impl() override;
  bool has_window_impl(std::string_view label) const override { return find(label) != nullptr; }
  void show_impl(std::string_view label) override;
  void hide_impl(std::string_view label) override { gtk_widget_hide(find(label)->window); }
  void focus_impl(std::string_view label) override;
  void minimize_impl(std::string_view label) override { gtk_window_iconify(GTK_WINDOW(find(label)->window)); }
  void maximize_impl(std::string_view label) override { gtk_window_maximize(GTK_WINDOW(find(label)->window)); }
  void unmaximize_impl(std::string_view label) override { gtk_window_unmaximize(GTK_WINDOW(find(label)->window)); }
  WindowState window_state_impl(std::string_view label) const override;
  void start_dragging_impl(std::string_view label) override;
  void destroy_impl(std::string_view label) override;
  bool page_alive_impl(std::string_view label) const override;
  void eval_impl(std::string_view label, const std::string& script) override;
  void exit_impl(int code) override;
  void add_screen_css_impl(std::string_view label, std::string_view css, int priority) override;
  void set_empty_title_bar_impl(std::string_view label) override;
  Failure create_tray_impl(const std::vector<TrayItem>& items,
                           std::function<void(std::string_view id)> on_item) override;
  bool tray_connected_impl() const override { return tray_.connected(); }
  Desktop& desktop_impl() override { return *desktop_; }

 private:
  struct Entry {
    GtkFramework* owner = nullptr;
    std::string label;
    GtkWidget* window = nullptr;  // null once destroyed
    WebKitWebView* view = nullptr;
    bool page_gone = false;
  };

  Entry* find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() || !it->second->window ? nullptr : it->second.get();
  }
  void create_context();
  void create_window(const WindowSpec& spec, WebKitWebView* related);
  // Window-state persistence.
  bool keeps_state(std::string_view label) const;
  void restore_state(const WindowSpec& spec, GtkWindow* window);
  void capture_state(const std::string& label);
  void save_states();

  static gboolean on_start(gpointer self);
  static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_local_file_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer entry);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer entry);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer entry);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer entry);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer entry);
  static void on_destroy(GtkWidget*, gpointer entry);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer entry);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer entry);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer entry);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);

  struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  std::unique_ptr<WebKitWebContext, Unref> context_;
  std::unique_ptr<WebKitSettings, Unref> settings_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> windows_;  // entries outlive their windows
  std::vector<std::string> order_;                                       // labels in creation order
  IndicatorTray tray_;
  std::unique_ptr<Desktop> desktop_;
  std::string state_file_;  // empty: window state is not kept
  SavedWindows saved_;      // as read at start, updated as the windows change
  int exit_code_ = 0;
  bool exit_requested_ = false;
  bool loop_running_ = false;
};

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
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), e);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), e);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  webkit_web_view_load_uri(view, page_address(spec).c_str());
  // A window saved as visible is shown; one saved hidden keeps its configured
  // visibility, so the main window never starts out of reach.
  if (spec.visible || restored_visible) gtk_widget_show(window);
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

// ---- The bridge ----

gboolean GtkFramework::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                         gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  if (!e->window || !jsc_value_is_string(message)) {
    webkit_script_message_reply_return_error_message(
        reply, "Refused: commands are accepted only from the application's own pages");
    return TRUE;
  }
  // The answer may come later (a dialog): the reply and its context are kept until then.
  struct Pending {
    Pending(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    Pending(const Pending&) = delete;
    ~Pending() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  auto pending = std::make_shared<Pending>(reply, jsc_value_get_context(message));
  g_autofree gchar* text = jsc_value_to_string(message);
  const char* uri = webkit_web_view_get_uri(e->view);
  e->owner->handle_message(CallOrigin{e->label, uri ? uri : ""}, text ? text : "", [pending](const CallReply& answer) {
    if (answer.ok) {
      g_autoptr(JSCValue) value = jsc_value_new_string(pending->context, answer.text.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
    } else {
      webkit_script_message_reply_return_error_message(pending->reply, answer.text.c_str());
    }
  });
  return TRUE;
}

void GtkFramework::eval_impl(std::string_view label, const std::string& script) {
  Entry* e = find(label);
  if (!e || e->page_gone) return;
  webkit_web_view_evaluate_javascript(e->view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// ---- Navigation ----

gboolean GtkFramework::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer entry_ptr) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* e = static_cast<Entry*>(entry_ptr);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && navigation_allowed(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // A link the user followed leaves for the desktop's handler.
  const bool followed = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (followed && e->owner->config().open_links) {
    if (const auto link = external_link(target)) {
      if (auto error = e->owner->desktop_->open_uri(*link)) g_warning("%s", error->c_str());
    }
  }
  return TRUE;
}

void GtkFramework::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer entry_ptr) {
  static_cast<Entry*>(entry_ptr)->page_gone = true;
}

void GtkFramework::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  if (event == WEBKIT_LOAD_COMMITTED) e->page_gone = false;
  if (event == WEBKIT_LOAD_FINISHED) g_info("page loaded in window %s: %s", e->label.c_str(), webkit_web_view_get_uri(view));
}

bool GtkFramework::page_alive_impl(std::string_view label) const {
  const Entry* e = find(label);
  return e && !e->page_gone && webkit_web_view_get_is_web_process_responsive(e->view);
}

// ---- Windows ----

void GtkFramework::show_impl(std::string_view label) {
  GtkWidget* window = find(label)->window;
  gtk_window_deiconify(GTK_WINDOW(window));
  gtk_widget_show(window);
}

void GtkFramework::focus_impl(std::string_view label) {
  gtk_window_present_with_time(GTK_WINDOW(find(label)->window), GDK_CURRENT_TIME);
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
  GtkWidget* window = find(label)->window;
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

void GtkFramework::exit_impl(int code) {
  for (const std::string& label : order_) capture_state(label);
  save_states();
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_running_ && gtk_main_level() > 0) gtk_main_quit();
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

Failure GtkFramework::create_tray_impl(const std::vector<TrayItem>& items,
                                       std::function<void(std::string_view id)> on_item) {
  const Config& c = config();
  return tray_.create(c.identifier.empty() ? c.program_name : c.identifier, c.window_icon, items, std::move(on_item),
                      [this](bool connected) { tray_connection_changed(connected); });
}

// ---- Script dialogs ----

// The page's alert becomes a message dialog and its confirm a confirmation
// dialog of the desktop, modal to the window; the page waits for the answer
// while the event loop goes on.
gboolean GtkFramework::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  MessageRequest request;
  request.message = webkit_script_dialog_get_message(dialog);
  const WindowSpec* spec = e->owner->spec(e->label);
  request.title = spec ? spec->title : e->owner->config().display_name;
  request.buttons = type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? MessageRequest::Buttons::OkCancel : MessageRequest::Buttons::Ok;
  webkit_script_dialog_ref(dialog);
  e->owner->desktop_->message_dialog(e->label, request, [dialog, type](bool accepted) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
    // Closed from the loop, never inside the signal that opened it (an answer may come at once).
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          webkit_script_dialog_close(static_cast<WebKitScriptDialog*>(d));
          return G_SOURCE_REMOVE;
        },
        dialog, [](gpointer d) { webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(d)); });
  });
  return TRUE;
}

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

}  // namespace

std::unique_ptr<Framework> create_gtk_framework() { return std::make_unique<GtkFramework>(); }

}  // namespace hw::platform
