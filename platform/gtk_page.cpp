// The page in its window: the bridge's messages and the scripts run in the
// page, where the page may go, whether it still lives, and its alert and
// confirm dialogs.
#define G_LOG_DOMAIN "hourwick"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/framework.h"
#include "platform/gtk_framework.h"
#include "platform/navigation.h"

namespace hw::platform {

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

// A page whose web process ended is loaded again from its start, as at
// start-up (it restores what it shows from the database), a few times a
// minute at most; past that the window says why it stays empty.
void GtkFramework::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                             gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  e->page_gone = true;
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "went over its memory limit"
                                                                         : "was ended";
  if (e->owner->exit_requested_ || e->page_given_up) {
    g_critical("the web process of window %s %s", e->label.c_str(), why);
    return;
  }
  if (!e->restarts.allow(PageRestarts::Clock::now())) e->page_given_up = true;
  // An error either way, and so logged by default.
  g_critical("the web process of window %s %s; %s", e->label.c_str(), why,
             e->page_given_up ? "it ended too often, the window stays empty" : "its page is loaded again");
  // Not from inside the signal of the process that ended.
  g_idle_add(on_reload_page, e);
}

gboolean GtkFramework::on_reload_page(gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  const WindowSpec* spec = e->owner->spec(e->label);
  if (!e->window || !spec || e->owner->exit_requested_) return G_SOURCE_REMOVE;
  if (!e->page_given_up) {
    webkit_web_view_load_uri(e->view, e->owner->page_address(*spec).c_str());
    return G_SOURCE_REMOVE;
  }
  // Text of the program's own, drawn without scripts; the page stays gone
  // (a close request is not sent to it).
  const std::string& name = e->owner->config().display_name;
  g_autofree gchar* text = g_markup_printf_escaped(
      "<!DOCTYPE html><meta charset=\"utf-8\"><body style=\"font:15px sans-serif;margin:2em;color:#ddd;background:#1c1c1f\">"
      "<p role=\"alert\" id=\"page-stopped\">This window's page stopped %d times within a minute and is not loaded again.</p>"
      "<p>Restart %s to bring it back. Your data is kept.</p></body>",
      static_cast<int>(PageRestarts::kMostPerMinute) + 1, name.c_str());
  const std::string address = std::string(kAppOrigin) + "/page-stopped";
  webkit_web_view_load_alternate_html(e->view, text, address.c_str(), nullptr);
  return G_SOURCE_REMOVE;
}

void GtkFramework::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer entry_ptr) {
  auto* e = static_cast<Entry*>(entry_ptr);
  if (event == WEBKIT_LOAD_COMMITTED && !e->page_given_up) e->page_gone = false;
  if (event == WEBKIT_LOAD_FINISHED) g_info("page loaded in window %s: %s", e->label.c_str(), webkit_web_view_get_uri(view));
}

bool GtkFramework::page_alive_impl(std::string_view label) const {
  const Entry* e = find(label);
  return e && !e->page_gone && webkit_web_view_get_is_web_process_responsive(e->view);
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

}  // namespace hw::platform
