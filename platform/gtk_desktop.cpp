#include "platform/gtk_desktop.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <keybinder.h>
#include <libnotify/notify.h>

#include <map>
#include <set>
#include <vector>

namespace hw::platform {
namespace {

std::string gerror_text(GError* error, const char* fallback) {
  std::string text = error && error->message ? error->message : fallback;
  g_clear_error(&error);
  return text;
}

// "png" -> "*.[pP][nN][gG]": GTK's patterns are case-sensitive, extensions are not.
std::string extension_pattern(const std::string& extension) {
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const char lo = g_ascii_tolower(c), up = g_ascii_toupper(c);
    if (lo == up) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lo;
      pattern += up;
      pattern += ']';
    }
  }
  return pattern;
}

class GtkDesktop final : public Desktop {
 public:
  GtkDesktop(std::function<GtkWindow*(std::string_view)> window_of, std::string app_name)
      : window_of_(std::move(window_of)), app_name_(std::move(app_name)) {}

  ~GtkDesktop() override {
    if (filter_added_) gdk_window_remove_filter(gdk_get_default_root_window(), on_root_event, this);
  }

  // ---- Dialogs ----

  void file_dialog(std::string_view window, const FileDialogRequest& request, FileDialogDone done) override {
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    const GtkFileChooserAction action = save                ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* title = !request.title.empty() ? request.title.c_str()
                        : save                 ? "Save File"
                        : request.directory    ? "Choose Folder"
                                               : "Open File";
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title, window_of_(window), action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    save ? "_Save" : request.directory ? "_Select" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, !save && request.multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const FileFilter& f : request.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const std::string& ext : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
      gtk_file_chooser_add_filter(chooser, filter);
    }
    apply_default_path(chooser, request.default_path, save);

    auto* pending = new FilePending{std::move(done), false};
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), pending);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_file_destroy), pending);
    gtk_widget_show(dialog);
  }

  void message_dialog(std::string_view window, const MessageRequest& request, MessageDone done) override {
    const GtkMessageType type = request.kind == MessageRequest::Kind::Error     ? GTK_MESSAGE_ERROR
                                : request.kind == MessageRequest::Kind::Warning ? GTK_MESSAGE_WARNING
                                : request.buttons == MessageRequest::Buttons::Ok ? GTK_MESSAGE_INFO
                                                                                 : GTK_MESSAGE_QUESTION;
    GtkWidget* dialog = gtk_message_dialog_new(window_of_(window),
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    auto label = [](const std::string& given, const char* fallback) { return given.empty() ? fallback : given.c_str(); };
    switch (request.buttons) {
      case MessageRequest::Buttons::Ok:
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(request.ok_label, "_OK"), GTK_RESPONSE_OK);
        break;
      case MessageRequest::Buttons::OkCancel:
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(request.cancel_label, "_Cancel"), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(request.ok_label, "_OK"), GTK_RESPONSE_OK);
        break;
      case MessageRequest::Buttons::YesNo:
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(request.cancel_label, "_No"), GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(dialog), label(request.ok_label, "_Yes"), GTK_RESPONSE_YES);
        break;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    auto* pending = new MessagePending{std::move(done), false};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_message_destroy), pending);
    gtk_widget_show(dialog);
  }

  // ---- Notifications and links ----

  std::optional<std::string> notify(const DesktopNotification& n) override {
    if (!notify_is_initted() && !notify_init(app_name_.c_str())) return std::string("The notification service cannot be reached");
    g_autoptr(GObject) notification = G_OBJECT(notify_notification_new(
        n.title.c_str(), n.body.empty() ? nullptr : n.body.c_str(), n.icon.empty() ? nullptr : n.icon.c_str()));
    GError* error = nullptr;
    const gboolean shown = notify_notification_show(NOTIFY_NOTIFICATION(notification), &error);
    if (!shown) return "Failed to show the notification: " + gerror_text(error, "unknown error");
    return std::nullopt;
  }

  std::optional<std::string> open_uri(const std::string& uri) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      return "Failed to open " + uri + ": " + gerror_text(error, "no application handles it");
    }
    return std::nullopt;
  }

  // ---- Key grabs ----

  std::optional<std::string> grab_keys(const Accelerator& keys, std::function<void(bool)> on_key) override {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) {
      return std::string("global shortcuts need an X11 session; this session does not offer them");
    }
    if (!keybinder_ready_) {
      keybinder_init();
      // Raw key codes: a binding still fires while Caps Lock or Num Lock is on.
      keybinder_set_use_cooked_accelerators(FALSE);
      keybinder_ready_ = true;
    }
    if (!filter_added_) {
      // Key releases: the grab sends them to the root window, where keybinder does not look.
      gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, this);
      filter_added_ = true;
    }
    const std::string text = keys.gtk_text();
    auto binding = std::make_unique<Binding>();
    binding->on_key = std::move(on_key);
    guint keyval = 0;
    gtk_accelerator_parse(text.c_str(), &keyval, nullptr);
    g_autofree GdkKeymapKey* entries = nullptr;
    gint count = 0;
    if (keyval == 0 || !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count)) {
      return std::string("no key of this keyboard gives ") + keys.key;
    }
    for (gint i = 0; i < count; ++i) binding->keycodes.insert(entries[i].keycode);
    if (!keybinder_bind_full(text.c_str(), on_press, binding.get(), nullptr)) {
      return std::string("the key combination is taken by another program");
    }
    bindings_[text] = std::move(binding);
    return std::nullopt;
  }

  void release_keys(const Accelerator& keys) override {
    const std::string text = keys.gtk_text();
    auto it = bindings_.find(text);
    if (it == bindings_.end()) return;
    keybinder_unbind(text.c_str(), on_press);
    bindings_.erase(it);
  }

  // ---- Fetching ----

  void fetch(const std::string& url, const FetchLimits& limits, FetchDone done) override {
    if (!http_) http_ = create_http_client(app_name_);
    http_->get(url, limits, std::move(done));
  }

 private:
  struct FilePending {
    FileDialogDone done;
    bool answered;
  };
  struct MessagePending {
    MessageDone done;
    bool answered;
  };
  struct Binding {
    std::function<void(bool)> on_key;
    std::set<guint> keycodes;
    bool down = false;
  };

  static void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool save) {
    if (path.empty()) return;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
      return;
    }
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    g_autofree gchar* name = g_path_get_basename(path.c_str());
    if (path.find('/') != std::string::npos && g_file_test(folder, G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, folder);
    }
    if (save) {
      gtk_file_chooser_set_current_name(chooser, name);
    } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  }

  static void on_file_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<FilePending*>(data);
    if (!pending->answered) {
      pending->answered = true;
      std::optional<std::vector<std::string>> paths;
      if (response == GTK_RESPONSE_ACCEPT) {
        paths.emplace();
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        for (GSList* n = names; n; n = n->next) paths->emplace_back(static_cast<char*>(n->data));
        g_slist_free_full(names, g_free);
      }
      pending->done(std::move(paths));
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }

  // Destroyed without an answer (its window went): cancelled.
  static void on_file_destroy(GtkWidget*, gpointer data) {
    auto* pending = static_cast<FilePending*>(data);
    if (!pending->answered) pending->done(std::nullopt);
    delete pending;
  }

  static void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<MessagePending*>(data);
    if (!pending->answered) {
      pending->answered = true;
      pending->done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }

  static void on_message_destroy(GtkWidget*, gpointer data) {
    auto* pending = static_cast<MessagePending*>(data);
    if (!pending->answered) pending->done(false);
    delete pending;
  }

  static void on_press(const char*, void* data) {
    auto* binding = static_cast<Binding*>(data);
    binding->down = true;
    binding->on_key(true);
  }

  static GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer self_ptr) {
    auto* self = static_cast<GtkDesktop*>(self_ptr);
    const XEvent* event = static_cast<const XEvent*>(native);
    if (event->type != KeyRelease) return GDK_FILTER_CONTINUE;
    const guint keycode = event->xkey.keycode;
    // Copies: a report may lead the page to unregister while this runs.
    std::vector<Binding*> released;
    for (auto& [text, binding] : self->bindings_) {
      if (binding->down && binding->keycodes.count(keycode)) {
        binding->down = false;
        released.push_back(binding.get());
      }
    }
    for (Binding* b : released) b->on_key(false);
    return GDK_FILTER_CONTINUE;
  }

  std::function<GtkWindow*(std::string_view)> window_of_;
  std::string app_name_;
  std::map<std::string, std::unique_ptr<Binding>> bindings_;  // by GTK accelerator text
  bool keybinder_ready_ = false;
  bool filter_added_ = false;
  std::unique_ptr<HttpClient> http_;  // made at the first fetch
};

}  // namespace

std::unique_ptr<Desktop> create_gtk_desktop(std::function<GtkWindow*(std::string_view)> window_of,
                                            std::string app_name) {
  return std::make_unique<GtkDesktop>(std::move(window_of), std::move(app_name));
}

}  // namespace hw::platform
