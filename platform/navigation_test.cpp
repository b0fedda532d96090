#include "platform/navigation.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(Navigation, StaysOnTheAppsOwnPages) {
  for (const char* ok : {"app://localhost/index.html", "app://localhost/mini-timer.html#/settings"}) {
    EXPECT_TRUE(navigation_allowed(ok)) << ok;
  }
  for (const char* no : {"https://example.com/", "http://localhost:1420/", "app://evil/index.html",
                         "app://localhost.evil/x", "app://localhost", "file:///etc/passwd", "data:text/html,hi",
                         "javascript:alert(1)", "blob:https://example.com/x", "about:config", "",
                         // An empty or inline document, or a blob of the page, would leave the window without its page.
                         "about:blank", "about:srcdoc", "blob:app://localhost/3f1c"}) {
    EXPECT_FALSE(navigation_allowed(no)) << no;
  }
}

TEST(Navigation, OnlyWebMailAndPhoneLinksLeaveForTheDesktop) {
  for (const char* ok : {"https://example.com/a?b=c", "http://example.com", "HTTPS://EXAMPLE.COM",
                         "mailto:someone@example.com", "MAILTO:a@b.c", "tel:+15551234",
                         "mailto:a@b.c?subject=Invoice%20INV-1&body=Hello%0Athere"}) {
    EXPECT_EQ(external_link(ok), ok) << ok;
  }
  for (const char* no : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "sms:123", "mailto:",
                         "tel:", "https://", "https:example.com", "smb://host/share", "app://localhost/index.html",
                         "vscode://x", "mailto", ""}) {
    EXPECT_EQ(external_link(no), std::nullopt) << no;
  }
}

TEST(Navigation, TheAddressesOfAMailLinkArePercentEncoded) {
  struct Case {
    const char* link;
    const char* opened;
  } cases[] = {
      // An address cannot add header fields or a second address part.
      {"mailto:x@y.com&bcc=evil@z.com", "mailto:x@y.com%26bcc%3Devil@z.com"},
      {"mailto:x@y.com&bcc=evil@z.com?subject=Hi", "mailto:x@y.com%26bcc%3Devil@z.com?subject=Hi"},
      // Spaces, line breaks, brackets, quotes, slashes and non-ASCII letters.
      {"mailto:Jo Doe <jo@x.org>?subject=A", "mailto:Jo%20Doe%20%3Cjo@x.org%3E?subject=A"},
      {"mailto:a\nb@x\r\n.org", "mailto:a%0Ab@x%0D%0A.org"},
      {"mailto:\"q\"/p#f@x.org", "mailto:%22q%22%2Fp%23f@x.org"},
      {"mailto:J\xC3\xB6rg@x.de", "mailto:J%C3%B6rg@x.de"},
      // Already encoded stays; a lone "%" is encoded.
      {"mailto:a%2Bb@x.org", "mailto:a%2Bb@x.org"},
      {"mailto:50%@x.org", "mailto:50%25@x.org"},
      {"mailto:5%4@x.org", "mailto:5%254@x.org"},
      // Several addresses; the header fields after "?" are left to the caller.
      {"mailto:a@x.org,b@y.org?cc=c@z.org&subject=x y", "mailto:a@x.org,b@y.org?cc=c@z.org&subject=x y"},
      {"mailto:?subject=Hi", "mailto:?subject=Hi"},
  };
  for (const Case& c : cases) EXPECT_EQ(external_link(c.link), c.opened) << c.link;
}

}  // namespace
}  // namespace hw::platform
