#include "text/utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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

// The bridge hands the page a file's text through the JSON library's repair;
// code that reads such a file itself repairs it with valid_utf8 and must agree,
// on every short mix of the bytes where the two decoders could part.
TEST(Utf8, ValidTextRepairsAsTheBridgeDoes) {
  using Json = nlohmann::json;
  const unsigned char pool[] = {0x41, 0x00, 0x22, 0x5c, 0x80, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf,
                                0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
  const size_t n = sizeof pool;
  size_t mismatches = 0;
  for (size_t length = 1; length <= 4; ++length) {
    size_t count = 1;
    for (size_t i = 0; i < length; ++i) count *= n;
    for (size_t k = 0; k < count; ++k) {
      std::string bytes;
      for (size_t rest = k, i = 0; i < length; ++i, rest /= n) bytes += static_cast<char>(pool[rest % n]);
      const std::string bridge =
          Json::parse(Json(bytes).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
      if (valid_utf8(bytes) != bridge && ++mismatches <= 3) ADD_FAILURE() << "differs on " << Json(bridge).dump();
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

// A file checked as text a part at a time names the line of its first fault,
// whichever part holds it, as a check of the whole file would; a character
// cut between two parts is read whole.
TEST(Utf8, AFileCheckedInPartsNamesTheLineOfItsFirstFault) {
  using namespace std::string_literals;
  const std::string euro = "\xE2\x82\xAC";
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"a,b\n" + euro + "\n\n" + euro + "\n", std::nullopt},
      {"\0 twenty-one more bytes"s, "This file is not text: line 1 holds a NUL byte"},
      {"a\nb\n\nc\0"s, "This file is not text: line 4 holds a NUL byte"},
      {"a\n\xFF\0\n"s, "This file is not text: line 2 holds bytes that are not UTF-8"},  // the first fault
      {"a\nb\0\xFF"s, "This file is not text: line 2 holds a NUL byte"},
      {"a\n\n\n\xE2\x82", "This file is not text: line 4 holds bytes that are not UTF-8"},  // cut short at the end
      {"\xC0\xAF", "This file is not text: line 1 holds bytes that are not UTF-8"},
      {"a\r\nb\rc\r\r\n\0"s, "This file is not text: line 5 holds a NUL byte"},  // CRLF, CR alone, LF
  };
  for (const auto& [file, refusal] : cases) {
    const std::optional<TextFault> whole = text_fault(file);
    EXPECT_EQ(whole.has_value(), refusal.has_value()) << file;
    for (size_t step : {size_t{1}, size_t{2}, size_t{5}, file.size()}) {
      TextCheck check;
      std::optional<std::string> said;
      while (!said && check.checked() < file.size()) {
        const size_t at = check.checked();
        // At least `step` bytes, and as many more as a cut character needs.
        const size_t end = std::min(file.size(), std::max(at + step, at + 4));
        said = check.next(std::string_view(file).substr(at, end - at), end == file.size());
      }
      EXPECT_EQ(said, refusal) << step << " " << file;
    }
  }
}

// A refusal quotes a value by its first 64 characters, never cutting one.
TEST(Utf8, AQuotedPartIsTheFirstCharacters) {
  const std::string e = "\xC3\xA9";
  std::string e64, e65;
  for (int i = 0; i < 64; ++i) e64 += e;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), std::string(64, 'a') + "\u2026"},
      {e64, e64},
      {e64 + e, e64 + "\u2026"},
      {e64 + "\xFF", e64 + "\u2026"},
      {std::string("10:00\0x", 7), "10:00\u2400x"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(quoted_part(text), quoted) << text.size();
}

}  // namespace
}  // namespace hw
