#include "platform/framework.h"

#include <exception>
#include <memory>
#include <optional>
#include <random>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "platform/grants.h"
#include "platform/script_text.h"
#include "text/json_reader.h"

namespace hw::platform {
namespace {

using json = nlohmann::json;

constexpr std::string_view kRefusedSender = "Refused: commands are accepted only from the application's own pages";

std::string random_secret() {
  std::random_device device;
  std::string out;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    const unsigned v = device();
    for (int b = 0; b < 4; ++b) {
      const unsigned byte = (v >> (8 * b)) & 0xff;
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

// Objects and arrays in a call's arguments nest at most this deep.
constexpr int kMaxArgumentDepth = 512;

// The arguments of one call that come in pieces hold at most this many bytes.
constexpr size_t kMaxPiecedArguments = size_t{512} << 20;
constexpr std::string_view kPiecesRefused = "Refused: the pieces of a call's arguments came out of order or too long";

// A piece's name after its "+": its index, in decimal digits.
std::optional<uint64_t> piece_index(std::string_view name) {
  if (name.empty() || name.size() > 9) return std::nullopt;
  uint64_t index = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<uint64_t>(c - '0');
  }
  return index;
}

// Whether the JSON text opens more than `limit` objects or arrays at once,
// counted without parsing (brackets inside strings do not count).
bool nested_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// A reply's text as UTF-8: bytes of an echoed input that are not become U+FFFD.
CallReply valid_utf8(CallReply reply) {
  if (!g_utf8_validate(reply.text.data(), static_cast<gssize>(reply.text.size()), nullptr)) {
    g_autofree gchar* valid = g_utf8_make_valid(reply.text.data(), static_cast<gssize>(reply.text.size()));
    reply.text = valid;
  }
  return reply;
}

}  // namespace

bool valid_event_name(std::string_view event) {
  if (event.empty()) return false;
  for (char c : event) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Framework::Framework() = default;
Framework::~Framework() = default;

void Framework::set_command_handler(CommandHandler handler) { commands_ = std::move(handler); }
void Framework::set_setup(SetupStep step) { setup_ = std::move(step); }
void Framework::register_plugin(std::string module, PluginHandler handler) {
  plugins_[std::move(module)] = std::move(handler);
}

std::variant<int, std::string> Framework::run(Config config) {
  config_ = std::move(config);
  secrets_.clear();
  for (const WindowSpec& w : config_.windows) secrets_[w.label] = random_secret();
  setup_failure_.reset();
  std::variant<int, std::string> result = run_impl();
  if (setup_failure_) return *setup_failure_;
  return result;
}

const WindowSpec* Framework::spec(std::string_view label) const {
  for (const WindowSpec& w : config_.windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

const std::string& Framework::secret_for(std::string_view label) const {
  static const std::string none;
  auto it = secrets_.find(label);
  return it == secrets_.end() ? none : it->second;
}

std::string Framework::page_address(const WindowSpec& w) const { return std::string(kAppOrigin) + "/" + w.page; }

void Framework::run_setup() {
  if (!setup_) return;
  if (Failure error = setup_(*this)) {
    setup_failure_ = std::move(error);
    exit(1);
  }
}

// ---- Windows ----

Failure Framework::missing(std::string_view label) const {
  if (has_window_impl(label)) return std::nullopt;
  return "window not found: " + std::string(label);
}

bool Framework::has_window(std::string_view label) const { return has_window_impl(label); }

Failure Framework::show(std::string_view label) {
  if (auto e = missing(label)) return e;
  show_impl(label);
  return std::nullopt;
}

Failure Framework::hide(std::string_view label) {
  if (auto e = missing(label)) return e;
  // With no tray host the hidden window could never be brought back.
  if (label == config_.tray_window && !tray_connected_impl()) {
    minimize_impl(label);
  } else {
    hide_impl(label);
  }
  return std::nullopt;
}

Failure Framework::focus(std::string_view label) {
  if (auto e = missing(label)) return e;
  focus_impl(label);
  return std::nullopt;
}

Failure Framework::minimize(std::string_view label) {
  if (auto e = missing(label)) return e;
  minimize_impl(label);
  return std::nullopt;
}

Failure Framework::maximize(std::string_view label) {
  if (auto e = missing(label)) return e;
  maximize_impl(label);
  return std::nullopt;
}

Failure Framework::unmaximize(std::string_view label) {
  if (auto e = missing(label)) return e;
  unmaximize_impl(label);
  return std::nullopt;
}

Failure Framework::toggle_maximize(std::string_view label) {
  if (auto e = missing(label)) return e;
  if (window_state_impl(label).maximized) {
    unmaximize_impl(label);
  } else {
    maximize_impl(label);
  }
  return std::nullopt;
}

std::optional<WindowState> Framework::window_state(std::string_view label) const {
  if (!has_window_impl(label)) return std::nullopt;
  return window_state_impl(label);
}

Failure Framework::start_dragging(std::string_view label) {
  if (auto e = missing(label)) return e;
  start_dragging_impl(label);
  return std::nullopt;
}

Failure Framework::destroy(std::string_view label) {
  if (auto e = missing(label)) return e;
  destroy_impl(label);
  return std::nullopt;
}

CloseAction Framework::request_close(std::string_view label) {
  const WindowSpec* w = spec(label);
  if (!w || !has_window_impl(label)) return CloseAction::None;
  // A page that can no longer answer cannot decide: close without it.
  if (!page_alive_impl(label)) {
    destroy_impl(label);
    return CloseAction::Destroyed;
  }
  if (w->hide_on_close) {
    hide_impl(label);
    return CloseAction::Hid;
  }
  if (listens(label, kCloseRequestedEvent)) {
    eval_impl(label, event_delivery_script(kCloseRequestedEvent, "null"));
    return CloseAction::AskedPage;
  }
  destroy_impl(label);
  return CloseAction::Destroyed;
}

void Framework::window_destroyed(std::string_view label) {
  if (auto it = listeners_.find(label); it != listeners_.end()) listeners_.erase(it);
  if (auto it = pieces_.find(label); it != pieces_.end()) pieces_.erase(it);
  const WindowSpec* w = spec(label);
  if (w && w->exit_on_destroy) exit(0);
}

void Framework::tray_connection_changed(bool connected) {
  const std::string& label = config_.tray_window;
  if (connected || label.empty() || !has_window_impl(label)) return;
  if (!window_state_impl(label).visible) show_impl(label);
}

void Framework::exit(int code) { exit_impl(code); }

// ---- Events ----

bool Framework::listens(std::string_view window, std::string_view event) const {
  auto it = listeners_.find(window);
  return it != listeners_.end() && it->second.count(event) > 0;
}

void Framework::emit(std::string_view event, std::string_view payload_json) {
  const std::string script = event_delivery_script(event, payload_json);
  for (const WindowSpec& w : config_.windows) {
    if (listens(w.label, event) && has_window_impl(w.label)) eval_impl(w.label, script);
  }
}

void Framework::emit_to(std::string_view window, std::string_view event, std::string_view payload_json) {
  if (listens(window, event) && has_window_impl(window)) eval_impl(window, event_delivery_script(event, payload_json));
}

// ---- Decoration and tray ----

void Framework::add_screen_css(std::string_view label, std::string_view css, int priority) {
  if (has_window_impl(label)) add_screen_css_impl(label, css, priority);
}

void Framework::set_empty_title_bar(std::string_view label) {
  if (has_window_impl(label)) set_empty_title_bar_impl(label);
}

Failure Framework::create_tray(const std::vector<TrayItem>& items, std::function<void(std::string_view id)> on_item) {
  return create_tray_impl(items, std::move(on_item));
}

// ---- The bridge ----

void Framework::handle_message(const CallOrigin& origin, std::string_view message, Responder respond) {
  // Only the top frame of the app's own page in one of our windows carries the
  // window's secret, and only while the view shows a page of the app's origin.
  const std::string expected_origin = std::string(kAppOrigin) + "/";
  const auto first = message.find('\n');
  const auto second = first == std::string_view::npos ? first : message.find('\n', first + 1);
  if (!spec(origin.window) || origin.page_uri.substr(0, expected_origin.size()) != expected_origin ||
      second == std::string_view::npos || message.substr(0, first) != secret_for(origin.window)) {
    return respond(CallReply::error(std::string(kRefusedSender)));
  }
  std::string_view name = message.substr(first + 1, second - first - 1);
  std::string_view args = message.substr(second + 1);

  // Long arguments come in pieces, so that the first ones travel while the
  // page writes the next: "+0", "+1", ... each carry the next piece of the
  // text, and "+NAME" the last one and the call itself.
  std::string joined;
  if (name.starts_with('+')) {
    name.remove_prefix(1);
    Pieces& pieces = pieces_[std::string(origin.window)];
    if (const auto index = piece_index(name)) {
      if (*index == 0) pieces = Pieces{};
      const bool in_order = !pieces.broken && *index == pieces.next;
      if (!in_order || pieces.text.size() + args.size() > kMaxPiecedArguments) {
        pieces = Pieces{{}, 0, true};
        return respond(CallReply::error(std::string(kPiecesRefused)));
      }
      pieces.text.append(args);
      ++pieces.next;
      return respond(CallReply::value("null"));
    }
    const bool broken = pieces.broken;
    const bool whole = !broken && pieces.next > 0;
    joined = std::move(pieces.text);
    pieces = Pieces{};
    // The call whose pieces were refused fails with that refusal: the page
    // waits on this answer alone, not on the pieces'.
    if (broken) return respond(CallReply::error(std::string(kPiecesRefused)));
    if (!whole) {
      return respond(CallReply::error("invalid args for command `" + std::string(name) +
                                      "`: its arguments arrived incomplete"));
    }
    joined.append(args);
    args = joined;
  }
  if (args.empty()) args = "{}";

  // An answer goes back once, as UTF-8; a plugin that throws before answering answers its error.
  auto answered = std::make_shared<bool>(false);
  Responder once = [answered, respond = std::move(respond)](CallReply reply) {
    if (*answered) return;
    *answered = true;
    respond(valid_utf8(std::move(reply)));
  };
  // Nothing below reads arguments nested without bound: commands, plugins and
  // event payloads alike.
  if (nested_deeper_than(args, kMaxArgumentDepth)) {
    return once(CallReply::error("invalid args for command `" + std::string(name) + "`: nested deeper than " +
                                 std::to_string(kMaxArgumentDepth) + " levels"));
  }
  try {
    if (name.substr(0, 7) == "plugin:") {
      if (Failure refused = check_grant(config_.grants, name, origin.window)) return once(CallReply::error(*refused));
      return call_plugin(origin.window, name, args, once);
    }
    if (!commands_) return once(CallReply::error(not_found(name)));
    CommandAnswer answer = commands_(name, args, origin.window);
    switch (answer.kind) {
      case CommandAnswer::Kind::Ok: return once(CallReply::value(std::move(answer.text)));
      case CommandAnswer::Kind::Error: return once(CallReply::error(std::move(answer.text)));
      case CommandAnswer::Kind::NotFound: break;
    }
    once(CallReply::error(not_found(name)));
  } catch (const std::exception& e) {
    once(CallReply::error(std::string("Internal error in ") + std::string(name) + ": " + e.what()));
  }
}

CallReply Framework::handle_message(const CallOrigin& origin, std::string_view message) {
  auto reply = std::make_shared<std::optional<CallReply>>();
  handle_message(origin, message, [reply](CallReply r) { *reply = std::move(r); });
  std::optional<CallReply>& answered = *reply;
  if (!answered) return CallReply::error("the call has not been answered yet");
  return std::move(*answered);
}

void Framework::call_plugin(std::string_view window, std::string_view key, std::string_view args_json,
                            Responder respond) {
  const auto parsed = parse_plugin_key(key);
  if (!parsed) return respond(CallReply::error(not_found(key)));
  if (parsed->module == "window") return respond(window_command(window, parsed->command));
  if (parsed->module == "event") return respond(event_command(window, parsed->command, args_json));
  if (auto it = plugins_.find(parsed->module); it != plugins_.end()) {
    return it->second(PluginCall{window, parsed->command, args_json}, std::move(respond));
  }
  respond(CallReply::error(std::string(key) + " is not available in this program"));
}

// The window commands act on the calling page's own window.
CallReply Framework::window_command(std::string_view window, std::string_view command) {
  auto done = [](Failure f) { return f ? CallReply::error(*f) : CallReply::value("null"); };
  if (command == "show") return done(show(window));
  if (command == "hide") return done(hide(window));
  if (command == "set_focus") return done(focus(window));
  if (command == "minimize") return done(minimize(window));
  if (command == "maximize") return done(maximize(window));
  if (command == "unmaximize") return done(unmaximize(window));
  if (command == "toggle_maximize" || command == "internal_toggle_maximize") return done(toggle_maximize(window));
  if (command == "start_dragging") return done(start_dragging(window));
  if (command == "destroy") return done(destroy(window));
  if (command == "close") {
    request_close(window);
    return CallReply::value("null");
  }
  if (command == "is_maximized") {
    if (Failure absent = missing(window)) return CallReply::error(*absent);
    return CallReply::value(window_state_impl(window).maximized ? "true" : "false");
  }
  return CallReply::error("plugin:window|" + std::string(command) + " is not available in this program");
}

CallReply Framework::event_command(std::string_view window, std::string_view command, std::string_view args_json) {
  json args = read_json(args_json);
  if (args.is_discarded() || !args.is_object()) {
    return CallReply::error("invalid arguments for plugin:event|" + std::string(command) + ": expected a JSON object");
  }
  auto text_arg = [&](const char* key) -> std::optional<std::string> {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto event = text_arg("event");
  if (!event || !valid_event_name(*event)) {
    return CallReply::error(
        "invalid event name: it must be non-empty and hold only letters, digits and the characters - / : _");
  }
  if (command == "listen") {
    listeners_[std::string(window)].insert(*event);
    return CallReply::value("null");
  }
  if (command == "unlisten") {
    if (auto it = listeners_.find(window); it != listeners_.end()) it->second.erase(*event);
    return CallReply::value("null");
  }
  if (command == "emit" || command == "emit_to") {
    if (event->starts_with("hourwick:")) {
      return CallReply::error("the event name " + *event + " is reserved for the window framework");
    }
    const auto payload = args.find("payload");
    const std::string payload_json = payload == args.end() ? "null" : payload->dump();
    if (command == "emit") {
      emit(*event, payload_json);
    } else {
      const auto target = text_arg("target");
      if (!target) return CallReply::error("invalid arguments for plugin:event|emit_to: target must be a window label");
      emit_to(*target, *event, payload_json);
    }
    return CallReply::value("null");
  }
  return CallReply::error("plugin:event|" + std::string(command) + " is not available in this program");
}

}  // namespace hw::platform
