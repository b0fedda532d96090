#include "platform/plugins.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/desktop.h"
#include "platform/navigation.h"
#include "text/base64.h"
#include "text/json_reader.h"
#include "text/line_folds.h"
#include "text/read_file.h"

namespace hw::platform {
namespace {

using json = nlohmann::json;

// JSON text for the page; bytes that are not UTF-8 become U+FFFD.
std::string to_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

CallReply null_reply() { return CallReply::value("null"); }

// Writes `content` as the whole file: GLib writes it into a temporary file
// beside the target, flushes it and renames it into place, so a failed write
// leaves an earlier file as it was, and a link put at the path is replaced
// rather than followed. A regular file keeps its permission bits.
std::optional<std::string> write_whole_file(const std::string& path, std::string_view content) {
  struct stat earlier{};
  const mode_t kept = ::lstat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) ? earlier.st_mode & 07777 : 0666;
  const auto mode = static_cast<int>(kept);
  GError* error = nullptr;
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  if (g_file_set_contents_full(path.c_str(), content.data(), static_cast<gssize>(content.size()), flags, mode,
                               &error)) {
    return std::nullopt;
  }
  std::string text = error != nullptr ? error->message : "Failed to write " + path;
  g_clear_error(&error);
  return text;
}

// The call's arguments as a JSON object, with typed look-ups whose failures name the command.
class Arguments {
 public:
  Arguments(std::string_view module, const Framework::PluginCall& call)
      : name_("plugin:" + std::string(module) + "|" + std::string(call.command)),
        args_(read_json(call.args_json)) {
    if (!args_.is_object()) args_ = json::object();
  }

  const std::string& name() const { return name_; }
  std::string invalid(std::string_view what) const { return "invalid arguments for " + name_ + ": " + std::string(what); }

  // A string member of `object`; "" when absent or of another type.
  static std::string text(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  static bool flag(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
  }
  // A required string argument.
  std::optional<std::string> required(const char* key) const {
    auto it = args_.find(key);
    if (it == args_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  }
  // An optional count above zero: nothing when absent; 0 when present but not such a count.
  std::optional<long long> count(const char* key) const {
    auto it = args_.find(key);
    if (it == args_.end()) return std::nullopt;
    return it->is_number_unsigned() && it->get<unsigned long long>() > 0 &&
                   it->get<unsigned long long>() <= static_cast<unsigned long long>(kReadLimit)
               ? static_cast<long long>(it->get<unsigned long long>())
               : 0;
  }
  // The "options" object; a bare string counts as its title.
  json options() const {
    auto it = args_.find("options");
    if (it == args_.end()) return json::object();
    if (it->is_string()) return json{{"title", *it}};
    return it->is_object() ? *it : json::object();
  }

 private:
  std::string name_;
  json args_;
};

std::vector<FileFilter> read_filters(const json& options) {
  std::vector<FileFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || !it->is_array()) return filters;
  for (const json& f : *it) {
    if (!f.is_object()) continue;
    FileFilter filter{Arguments::text(f, "name"), {}};
    if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
      for (const json& e : *ext) {
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
      }
    }
    if (!filter.extensions.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

MessageRequest::Kind message_kind(const std::string& kind) {
  if (kind == "warning") return MessageRequest::Kind::Warning;
  if (kind == "error") return MessageRequest::Kind::Error;
  return MessageRequest::Kind::Info;
}

}  // namespace

Plugins::Plugins(Framework& framework) : framework_(framework) {
  auto route = [this](void (Plugins::*handler)(const Call&, const Responder&)) {
    return [this, handler](const Call& call, const Responder& respond) { (this->*handler)(call, respond); };
  };
  framework_.register_plugin("shell", route(&Plugins::shell));
  framework_.register_plugin("dialog", route(&Plugins::dialog));
  framework_.register_plugin("fs", route(&Plugins::fs));
  framework_.register_plugin("notification", route(&Plugins::notification));
  framework_.register_plugin("global-shortcut", route(&Plugins::global_shortcut));
  framework_.register_plugin("http", route(&Plugins::http));
}

// ---- Links ----

void Plugins::shell(const Call& call, const Responder& respond) {
  const Arguments args("shell", call);
  if (call.command != "open") return respond(CallReply::error(args.name() + " is not available in this program"));
  const auto path = args.required("path");
  if (!path) return respond(CallReply::error(args.invalid("path must be a string")));
  const auto link = external_link(*path);
  if (!link) {
    return respond(CallReply::error("Not allowed to open " + *path + ": only http, https, mailto and tel links are opened"));
  }
  if (auto error = framework_.desktop().open_uri(*link)) return respond(CallReply::error(*error));
  respond(null_reply());
}

// ---- Dialogs ----

void Plugins::dialog(const Call& call, const Responder& respond) {
  const Arguments args("dialog", call);
  const json options = args.options();
  const std::string window(call.window);

  if (call.command == "open" || call.command == "save") {
    FileDialogRequest request;
    request.kind = call.command == "save" ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.title = Arguments::text(options, "title");
    request.default_path = Arguments::text(options, "defaultPath");
    request.filters = read_filters(options);
    if (request.kind == FileDialogRequest::Kind::Open) {
      request.multiple = Arguments::flag(options, "multiple");
      request.directory = Arguments::flag(options, "directory");
    }
    framework_.desktop().file_dialog(window, request, [this, request, respond](std::optional<std::vector<std::string>> paths) {
      if (!paths || paths->empty()) return respond(null_reply());
      // What the user chose here is what the page may then read or write.
      for (const std::string& path : *paths) {
        if (request.kind == FileDialogRequest::Kind::Save) {
          paths_.picked_to_write(path);
        } else if (!request.directory) {
          paths_.picked_to_read(path);
        }
      }
      if (request.multiple) return respond(CallReply::value(to_text(json(*paths))));
      respond(CallReply::value(to_text(json(paths->front()))));
    });
    return;
  }

  if (call.command == "message" || call.command == "ask" || call.command == "confirm") {
    const auto message = args.required("message");
    if (!message) return respond(CallReply::error(args.invalid("message must be a string")));
    MessageRequest request;
    request.message = *message;
    request.title = Arguments::text(options, "title");
    if (request.title.empty()) request.title = framework_.config().display_name;
    request.kind = message_kind(Arguments::text(options, "kind"));
    request.ok_label = Arguments::text(options, "okLabel");
    request.cancel_label = Arguments::text(options, "cancelLabel");
    request.buttons = call.command == "message" ? MessageRequest::Buttons::Ok
                      : call.command == "ask"   ? MessageRequest::Buttons::YesNo
                                                : MessageRequest::Buttons::OkCancel;
    const bool answers = call.command != "message";
    framework_.desktop().message_dialog(window, request, [answers, respond](bool accepted) {
      respond(answers ? CallReply::value(accepted ? "true" : "false") : null_reply());
    });
    return;
  }
  respond(CallReply::error(args.name() + " is not available in this program"));
}

// ---- File access ----

void Plugins::fs(const Call& call, const Responder& respond) {
  const Arguments args("fs", call);
  const auto path = args.required("path");
  const bool known = call.command == "read_text_file" || call.command == "read_file" || call.command == "write_text_file";
  if (!known) return respond(CallReply::error(args.name() + " is not available in this program"));
  if (!path) return respond(CallReply::error(args.invalid("path must be a string")));

  if (call.command == "write_text_file") {
    const auto contents = args.required("contents");
    if (!contents) return respond(CallReply::error(args.invalid("contents must be a string")));
    if (auto refused = paths_.check_write(*path)) return respond(CallReply::error(*refused));
    if (auto error = write_whole_file(*path, *contents)) return respond(CallReply::error(*error));
    return respond(null_reply());
  }

  // A caller that takes less than any file a page may read says so ("maxBytes").
  const auto limit = args.count("maxBytes");
  if (limit == 0) return respond(CallReply::error(args.invalid("maxBytes must be a count of bytes")));
  if (auto refused = paths_.check_read(*path)) return respond(CallReply::error(*refused));
  auto content = read_whole_file(*path, limit.value_or(kReadLimit));
  if (content.index() == 1) return respond(CallReply::error(std::get<1>(content)));
  const std::string& bytes = std::get<0>(content);
  // Invalid UTF-8 is repaired on the way; a character split by a line fold (a calendar's) is kept whole.
  if (call.command == "read_text_file") return respond(CallReply::value(to_text(json(rejoin_folded_characters(bytes)))));
  // Bytes travel as Base64 text: a third more than the file, never a number per byte.
  respond(CallReply::value(to_text(json(base64(bytes)))));
}

// ---- Notifications ----

void Plugins::notification(const Call& call, const Responder& respond) {
  const Arguments args("notification", call);
  // Desktop notifications need no permission on Linux.
  if (call.command == "is_permission_granted") return respond(CallReply::value("true"));
  if (call.command == "request_permission") return respond(CallReply::value("\"granted\""));
  if (call.command != "notify") return respond(CallReply::error(args.name() + " is not available in this program"));
  const json options = args.options();
  DesktopNotification n{Arguments::text(options, "title"), Arguments::text(options, "body"),
                        Arguments::text(options, "icon")};
  if (n.title.empty() && n.body.empty()) return respond(CallReply::error(args.invalid("a notification needs a title or a body")));
  if (auto error = framework_.desktop().notify(n)) return respond(CallReply::error(*error));
  respond(null_reply());
}

// ---- Global shortcuts ----

void Plugins::report(const Shortcut& shortcut, bool pressed) {
  const json payload = {{"shortcut", shortcut.text}, {"id", shortcut.id}, {"state", pressed ? "Pressed" : "Released"}};
  framework_.emit_to(shortcut.window, kShortcutEvent, to_text(payload));
}

void Plugins::global_shortcut(const Call& call, const Responder& respond) {
  const Arguments args("global-shortcut", call);
  if (call.command == "unregister_all") {
    for (const Shortcut& s : shortcuts_) framework_.desktop().release_keys(s.keys);
    shortcuts_.clear();
    return respond(null_reply());
  }
  const bool known = call.command == "register" || call.command == "unregister" || call.command == "is_registered";
  if (!known) return respond(CallReply::error(args.name() + " is not available in this program"));
  const auto text = args.required("shortcut");
  if (!text) return respond(CallReply::error(args.invalid("shortcut must be a string")));
  auto parsed = parse_accelerator(*text);
  if (auto* error = std::get_if<std::string>(&parsed)) return respond(CallReply::error(*error));
  const Accelerator keys = std::get<Accelerator>(parsed);
  auto found = std::find_if(shortcuts_.begin(), shortcuts_.end(), [&](const Shortcut& s) { return s.keys == keys; });

  if (call.command == "is_registered") return respond(CallReply::value(found != shortcuts_.end() ? "true" : "false"));
  if (call.command == "unregister") {
    if (found != shortcuts_.end()) {
      framework_.desktop().release_keys(found->keys);
      shortcuts_.erase(found);
    }
    return respond(null_reply());
  }
  if (found != shortcuts_.end()) {
    return respond(CallReply::error("The shortcut " + *text + " is already registered (as " + found->text + ")"));
  }
  Shortcut shortcut{*text, std::string(call.window), keys, next_shortcut_id_++};
  auto error = framework_.desktop().grab_keys(keys, [this, shortcut](bool pressed) { report(shortcut, pressed); });
  if (error) return respond(CallReply::error("Failed to register the shortcut " + *text + ": " + *error));
  shortcuts_.push_back(std::move(shortcut));
  respond(null_reply());
}

// ---- Fetching ----

// A GET of an http or https address, answered as {"status": n, "text": body}
// for any status; the body is read as the web platform's text() reads it. A
// refused address, a network failure, the timeout and the body bound reject
// with their text.
void Plugins::http(const Call& call, const Responder& respond) {
  const Arguments args("http", call);
  if (call.command != "fetch") return respond(CallReply::error(args.name() + " is not available in this program"));
  const auto url = args.required("url");
  if (!url) return respond(CallReply::error(args.invalid("url must be a string")));
  if (auto refused = fetch_refusal(*url)) return respond(CallReply::error(*refused));
  framework_.desktop().fetch(*url, framework_.config().fetch_limits, [respond](FetchResult result) {
    if (auto* error = std::get_if<std::string>(&result)) return respond(CallReply::error(*error));
    const auto& response = std::get<FetchResponse>(result);
    respond(CallReply::value(to_text(json{{"status", response.status}, {"text", body_text(response.body)}})));
  });
}

}  // namespace hw::platform
