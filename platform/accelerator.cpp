#include "platform/accelerator.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace hw::platform {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Printable ASCII characters other than letters and digits, by their X key names.
constexpr std::array<std::pair<char, const char*>, 32> kPunctuation = {{
    {' ', "space"},      {'!', "exclam"},      {'"', "quotedbl"},    {'#', "numbersign"}, {'$', "dollar"},
    {'%', "percent"},    {'&', "ampersand"},   {'\'', "apostrophe"}, {'(', "parenleft"},  {')', "parenright"},
    {'*', "asterisk"},   {'+', "plus"},        {',', "comma"},       {'-', "minus"},      {'.', "period"},
    {'/', "slash"},      {':', "colon"},       {';', "semicolon"},   {'<', "less"},       {'=', "equal"},
    {'>', "greater"},    {'?', "question"},    {'@', "at"},          {'[', "bracketleft"}, {'\\', "backslash"},
    {']', "bracketright"}, {'^', "asciicircum"}, {'_', "underscore"}, {'`', "grave"},     {'{', "braceleft"},
    {'|', "bar"},        {'}', "braceright"},
}};

// Key names (compared in lower case) and their X key names.
constexpr std::array<std::pair<const char*, const char*>, 49> kNamedKeys = {{
    {"space", "space"},           {"enter", "Return"},          {"return", "Return"},
    {"tab", "Tab"},               {"escape", "Escape"},         {"esc", "Escape"},
    {"backspace", "BackSpace"},   {"delete", "Delete"},         {"del", "Delete"},
    {"insert", "Insert"},         {"home", "Home"},             {"end", "End"},
    {"pageup", "Page_Up"},        {"pagedown", "Page_Down"},    {"arrowup", "Up"},
    {"arrowdown", "Down"},        {"arrowleft", "Left"},        {"arrowright", "Right"},
    {"up", "Up"},                 {"down", "Down"},             {"left", "Left"},
    {"right", "Right"},           {"printscreen", "Print"},     {"scrolllock", "Scroll_Lock"},
    {"pause", "Pause"},           {"comma", "comma"},           {"period", "period"},
    {"slash", "slash"},           {"semicolon", "semicolon"},   {"quote", "apostrophe"},
    {"bracketleft", "bracketleft"}, {"bracketright", "bracketright"}, {"backslash", "backslash"},
    {"minus", "minus"},           {"equal", "equal"},           {"backquote", "grave"},
    {"plus", "plus"},             {"numpadadd", "KP_Add"},      {"numpadsubtract", "KP_Subtract"},
    {"numpadmultiply", "KP_Multiply"}, {"numpaddivide", "KP_Divide"}, {"numpaddecimal", "KP_Decimal"},
    {"numpadenter", "KP_Enter"},  {"audiovolumeup", "XF86AudioRaiseVolume"},
    {"audiovolumedown", "XF86AudioLowerVolume"}, {"audiovolumemute", "XF86AudioMute"},
    {"mediaplaypause", "XF86AudioPlay"}, {"mediatracknext", "XF86AudioNext"},
    {"mediatrackprevious", "XF86AudioPrev"},
}};

std::optional<std::string> key_name(std::string_view token) {
  if (token.size() == 1) {
    const char c = token[0];
    if (std::isalpha(static_cast<unsigned char>(c))) return std::string(1, static_cast<char>(std::tolower(c)));
    if (std::isdigit(static_cast<unsigned char>(c))) return std::string(1, c);
    for (const auto& [ch, name] : kPunctuation) {
      if (ch == c) return name;
    }
    return std::nullopt;
  }
  const std::string name = lower(token);
  for (const auto& [from, to] : kNamedKeys) {
    if (name == from) return to;
  }
  // F1 to F24.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
      n = n * 10 + (name[i] - '0');
    }
    if (name[1] != '0' && n >= 1 && n <= 24) return "F" + std::to_string(n);
    return std::nullopt;
  }
  // Key codes: KeyA, Digit0, Numpad0.
  if (name.size() == 4 && name.starts_with("key") && std::isalpha(static_cast<unsigned char>(name[3]))) {
    return std::string(1, name[3]);
  }
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5]))) {
    return std::string(1, name[5]);
  }
  if (name.size() == 7 && name.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(name[6]))) {
    return std::string("KP_") + name[6];
  }
  return std::nullopt;
}

std::optional<unsigned> modifier(std::string_view token) {
  const std::string name = lower(token);
  if (name == "cmdorctrl" || name == "commandorcontrol" || name == "cmdorcontrol" || name == "commandorctrl" ||
      name == "ctrl" || name == "control") {
    return Accelerator::kCtrl;
  }
  if (name == "shift") return Accelerator::kShift;
  if (name == "alt" || name == "option") return Accelerator::kAlt;
  if (name == "super" || name == "cmd" || name == "command" || name == "meta") return Accelerator::kSuper;
  return std::nullopt;
}

}  // namespace

std::string Accelerator::gtk_text() const {
  std::string out;
  if (modifiers & kCtrl) out += "<Control>";
  if (modifiers & kShift) out += "<Shift>";
  if (modifiers & kAlt) out += "<Alt>";
  if (modifiers & kSuper) out += "<Super>";
  return out + key;
}

std::variant<Accelerator, std::string> parse_accelerator(std::string_view text) {
  const std::string quoted = "Invalid shortcut \"" + std::string(text) + "\": ";
  std::vector<std::string_view> tokens;
  std::string_view rest = text;
  // "Ctrl++" names the plus key.
  bool plus_key = false;
  if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "++") {
    plus_key = true;
    rest.remove_suffix(1);
  } else if (rest == "+") {
    plus_key = true;
    rest = {};
  }
  while (!rest.empty()) {
    const auto plus = rest.find('+');
    tokens.push_back(rest.substr(0, plus));
    if (plus == std::string_view::npos) break;
    rest.remove_prefix(plus + 1);
    if (rest.empty()) tokens.emplace_back();
  }
  if (plus_key) {
    if (!tokens.empty() && tokens.back().empty()) tokens.pop_back();
    tokens.emplace_back("+");
  }
  if (tokens.empty()) return quoted + "it names no key";

  Accelerator accelerator;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (token.empty()) return quoted + "an empty part between \"+\" signs";
    const auto m = modifier(token);
    if (!m) return quoted + "\"" + std::string(token) + "\" is not a modifier (Ctrl, Shift, Alt or Super)";
    accelerator.modifiers |= *m;
  }
  const std::string_view last = tokens.back();
  if (last.empty()) return quoted + "it names no key after the modifiers";
  if (modifier(last)) return quoted + "it names no key after the modifiers";
  const auto key = key_name(last);
  if (!key) return quoted + "\"" + std::string(last) + "\" is not a key this program knows";
  accelerator.key = *key;
  return accelerator;
}

}  // namespace hw::platform
