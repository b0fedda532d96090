#include "platform/navigation.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(Navigation, StaysOnTheAppsOwnPages) {
  for (const char* ok : {"app://localhost/index.html", "app://localhost/mini-timer.html#/settings",
                         "blob:app://localhost/3f1c", "about:blank", "about:srcdoc"}) {
    EXPECT_TRUE(navigation_allowed(ok)) << ok;
  }
  for (const char* no : {"https://example.com/", "http://localhost:1420/", "app://evil/index.html",
                         "app://localhost.evil/x", "app://localhost", "file:///etc/passwd", "data:text/html,hi",
                         "javascript:alert(1)", "blob:https://example.com/x", "about:config", ""}) {
    EXPECT_FALSE(navigation_allowed(no)) << no;
  }
}

TEST(Navigation, OnlyWebMailAndPhoneLinksLeaveForTheDesktop) {
  for (const char* ok : {"https://example.com/a?b=c", "http://example.com", "HTTPS://EXAMPLE.COM",
                         "mailto:someone@example.com", "tel:+15551234"}) {
    EXPECT_TRUE(external_link_allowed(ok)) << ok;
  }
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "sms:123", "mailto:",
                         "https://", "https:example.com", "smb://host/share", "app://localhost/index.html",
                         "vscode://x", ""}) {
    EXPECT_FALSE(external_link_allowed(no)) << no;
  }
}

}  // namespace
}  // namespace hw::platform
