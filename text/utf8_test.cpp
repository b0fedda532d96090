#include "text/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace hw {
namespace {

TEST(Utf8, DescribesTheFirstBadSequence) {
  EXPECT_EQ(utf8_error("plain"), std::nullopt);
  EXPECT_EQ(utf8_error("caf\xc3\xa9"), std::nullopt);
  EXPECT_EQ(utf8_error("ab\xff"), "invalid utf-8 sequence of 1 bytes from index 2");
  EXPECT_EQ(utf8_error("a\xe2\x82"), "incomplete utf-8 byte sequence from index 1");
  EXPECT_EQ(utf8_error("\xe2\x82x"), "invalid utf-8 sequence of 2 bytes from index 0");
  EXPECT_EQ(utf8_error("\xed\xa0\x80"), "invalid utf-8 sequence of 1 bytes from index 0");  // a surrogate
  EXPECT_EQ(utf8_error("\xc0\xaf"), "invalid utf-8 sequence of 1 bytes from index 0");      // overlong
}

TEST(Utf8, ValidTextReplacesEachBadSequenceOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"ab\xff", "ab\xef\xbf\xbd"},
      {"a\xe2\x82", "a\xef\xbf\xbd"},                          // cut short at the end
      {"\xe2\x82x\xe2\x82\xac", "\xef\xbf\xbdx\xe2\x82\xac"},  // broken, then a whole euro sign
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},    // a surrogate: three bad bytes
      {"\xff\xfe", "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& [bytes, expected] : cases) {
    const std::string fixed = valid_utf8(bytes);
    EXPECT_EQ(fixed, expected);
    EXPECT_EQ(utf8_error(fixed), std::nullopt);
  }
}

}  // namespace
}  // namespace hw
