// The framework over GTK 3 and WebKitGTK 4.1: one GtkWindow with one
// WebKitWebView per configured window, all views in one web context (the
// second created as a related view, so both share one web process). Its
// pieces: start-up, the web context, each window's view and the main loop
// (gtk_backend.cpp); the page in its window: the bridge, navigation and the
// script dialogs (gtk_page.cpp); the windows' own operations and decoration
// (gtk_windows.cpp); the windows' kept state (gtk_window_state.cpp). Private
// to platform/.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/desktop.h"
#include "platform/framework.h"
#include "platform/page_restarts.h"
#include "platform/tray.h"
#include "platform/window_state.h"

namespace hw::platform {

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
    // Loads of the page after its web process ended; once they run out, the
    // window shows why it stays empty, and its page counts as gone for good.
    PageRestarts restarts;
    bool page_given_up = false;
    // Whether the last press of the first button on the page was the second
    // (or third) of a multiple click.
    bool repeat_press = false;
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
  static gboolean on_reload_page(gpointer entry);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer entry);
  static void on_destroy(GtkWidget*, gpointer entry);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer entry);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer entry);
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

}  // namespace hw::platform
