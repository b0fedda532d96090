#include "platform/accelerator.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(Accelerator, ReadsWhatTheShortcutSettingsHold) {
  struct Case {
    const char* text;
    const char* gtk;
  } cases[] = {
      // The defaults, and what the shortcut recorder writes.
      {"CmdOrCtrl+Shift+T", "<Control><Shift>t"},
      {"CmdOrCtrl+Shift+Z", "<Control><Shift>z"},
      {"CmdOrCtrl+Shift+Alt+Space", "<Control><Shift><Alt>space"},
      {"CmdOrCtrl+F5", "<Control>F5"},
      {"Shift+ArrowUp", "<Shift>Up"},
      {"CmdOrCtrl+PageDown", "<Control>Page_Down"},
      {"Alt+Enter", "<Alt>Return"},
      {"CmdOrCtrl+7", "<Control>7"},
      {"CmdOrCtrl+Shift+?", "<Control><Shift>question"},
      {"Ctrl+,", "<Control>comma"},
      {"Ctrl++", "<Control>plus"},
      // Other spellings of the same modifiers and keys.
      {"commandorcontrol+shift+t", "<Control><Shift>t"},
      {"Control+KeyT", "<Control>t"},
      {"Super+Digit3", "<Super>3"},
      {"Cmd+F24", "<Super>F24"},
      {"Option+Numpad1", "<Alt>KP_1"},
      {"F13", "F13"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(std::holds_alternative<Accelerator>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<Accelerator>(parsed).gtk_text(), c.gtk) << c.text;
  }
  // Ctrl on Linux for CmdOrCtrl: the same combination as Ctrl.
  EXPECT_EQ(std::get<Accelerator>(parse_accelerator("CmdOrCtrl+Shift+T")),
            std::get<Accelerator>(parse_accelerator("Shift+Ctrl+t")));
}

TEST(Accelerator, RefusesWhatNamesNoKeyOrAnUnknownOne) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "Invalid shortcut \"\": it names no key"},
      {"CmdOrCtrl+Shift", "Invalid shortcut \"CmdOrCtrl+Shift\": it names no key after the modifiers"},
      {"CmdOrCtrl+", "Invalid shortcut \"CmdOrCtrl+\": it names no key after the modifiers"},
      {"Ctrl++T", "Invalid shortcut \"Ctrl++T\": an empty part between \"+\" signs"},
      {"Hyper+T", "Invalid shortcut \"Hyper+T\": \"Hyper\" is not a modifier (Ctrl, Shift, Alt or Super)"},
      {"T+Ctrl", "Invalid shortcut \"T+Ctrl\": \"T\" is not a modifier (Ctrl, Shift, Alt or Super)"},
      {"Ctrl+Banana", "Invalid shortcut \"Ctrl+Banana\": \"Banana\" is not a key this program knows"},
      {"Ctrl+F0", "Invalid shortcut \"Ctrl+F0\": \"F0\" is not a key this program knows"},
      {"Ctrl+F25", "Invalid shortcut \"Ctrl+F25\": \"F25\" is not a key this program knows"},
      {"Ctrl+\xC3\xA9", "Invalid shortcut \"Ctrl+\xC3\xA9\": \"\xC3\xA9\" is not a key this program knows"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
    EXPECT_EQ(std::get<std::string>(parsed), c.error);
  }
}

}  // namespace
}  // namespace hw::platform
