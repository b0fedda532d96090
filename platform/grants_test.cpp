#include "platform/grants.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

GrantTable table() {
  GrantTable t;
  t["plugin:window|hide"] = {{true, {"main", "mini-timer"}}};
  t["plugin:window|is_maximized"] = {{true, {"main", "mini-timer"}}, {true, {"main", "mini-timer"}}};
  t["plugin:dialog|open"] = {{true, {"main"}}};
  t["plugin:remote|thing"] = {{false, {"main"}}};  // a remote grant never applies
  return t;
}

TEST(CheckGrant, AllowsListedCommandsForListedWindowsOnly) {
  const GrantTable t = table();
  struct Case {
    const char* key;
    const char* window;
    bool allowed;
  } cases[] = {
      {"plugin:window|hide", "main", true},
      {"plugin:window|hide", "mini-timer", true},
      {"plugin:window|is_maximized", "mini-timer", true},
      {"plugin:dialog|open", "main", true},
      // Another window, a label that only resembles one, a key not in the table.
      {"plugin:dialog|open", "mini-timer", false},
      {"plugin:window|hide", "Main", false},
      {"plugin:window|hide", "main ", false},
      {"plugin:window|hide", "", false},
      {"plugin:window|set_title", "main", false},
      {"plugin:window|hid", "main", false},
      {"plugin:window|hide ", "main", false},
      {"plugin:remote|thing", "main", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!check_grant(t, c.key, c.window).has_value(), c.allowed) << c.key << " in " << c.window;
  }
}

TEST(CheckGrant, RefusalNamesTheCommandAndWindow) {
  const auto refusal = check_grant(table(), "plugin:window|set_title", "main");
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("plugin:window|set_title"), std::string::npos);
  EXPECT_NE(refusal->find("main"), std::string::npos);
  EXPECT_NE(refusal->find("not allowed"), std::string::npos);
}

TEST(ParsePluginKey, SplitsModuleAndCommand) {
  auto k = parse_plugin_key("plugin:global-shortcut|unregister_all");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->module, "global-shortcut");
  EXPECT_EQ(k->command, "unregister_all");
  for (const char* bad : {"plugin:window", "plugin:|hide", "plugin:window|", "window|hide", "plugin:a|b|c", ""}) {
    EXPECT_FALSE(parse_plugin_key(bad)) << bad;
  }
}

}  // namespace
}  // namespace hw::platform
