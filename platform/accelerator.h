// Accelerator texts of the global shortcuts ("CmdOrCtrl+Shift+T"): modifier
// names and one key joined by "+", read into modifiers and an X key name.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace hw::platform {

struct Accelerator {
  enum Modifier : unsigned { kCtrl = 1, kShift = 2, kAlt = 4, kSuper = 8 };
  unsigned modifiers = 0;
  std::string key;  // the key's X name: "t", "F5", "Up", "space", "comma"

  // The same combination in GTK's accelerator syntax ("<Control><Shift>t"),
  // as the key-grab library reads it.
  std::string gtk_text() const;
  bool operator==(const Accelerator&) const = default;
};

// Reads an accelerator. Modifiers (any case): CmdOrCtrl, CommandOrControl,
// Ctrl, Control (the Ctrl key); Shift; Alt, Option; Super, Cmd, Command, Meta.
// The key: one character ("T", "7", ","), a key name as the browser's keyboard
// events give it ("Space", "ArrowUp", "F5", "PageDown", "Enter"), or a key code
// name ("KeyT", "Digit7", "Numpad1"). Answers the error text for anything else.
std::variant<Accelerator, std::string> parse_accelerator(std::string_view text);

}  // namespace hw::platform
