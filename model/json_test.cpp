#include "model/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/errno_signals.h"
#include "text/json_reader.h"

namespace hw {
namespace {

TEST(FormatFloat, WrittenLayout) {
  const std::pair<double, const char*> cases[] = {
      {50, "50.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {1234.5, "1234.5"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {9.99e-6, "9.99e-6"},
      {1.5e-7, "1.5e-7"},
      {1e16, "1e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e15, "1000000000000000.0"},
      {-2.5e20, "-2.5e+20"},
      {1e20, "1e+20"},
      {0.30000000000000004, "0.30000000000000004"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_float(value), text) << value;
}

// Each as JavaScript's JSON.stringify writes the number (the texts were taken from it).
TEST(FormatScriptNumber, AsJavaScriptWritesIt) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {50.0, "50"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {123456789.125, "123456789.125"},
      {1e-6, "0.000001"},
      {9.99e-6, "0.00000999"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e16, "10000000000000000"},
      {-2.5e20, "-250000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {static_cast<double>(9007199254740993), "9007199254740992"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_script_number(value), text) << value;
}

TEST(JsonWriter, NumbersStringsAndNesting) {
  JsonWriter w;
  w.begin_object()
      .key("n").number(std::nan(""))
      .key("inf").number(std::numeric_limits<double>::infinity())
      .key("i").integer(-42)
      .key("s").string("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é")
      .key("a").begin_array().boolean(true).null().begin_array().end_array().end_array()
      .key("o").begin_object().end_object()
      .end_object();
  EXPECT_EQ(w.text(),
            "{\"n\":null,\"inf\":null,\"i\":-42,\"s\":\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\","
            "\"a\":[true,null,[]],\"o\":{}}");
}

TEST(ParseJson, KeepsOversizedIntegersAsTheirDigits) {
  Json value = parse_json(R"({"b": 123456789012345678901, "a": -9223372036854775809, "c": 1e3, "d": 18446744073709551615})");
  EXPECT_EQ(big_integer_digits(value["b"]), "123456789012345678901");
  EXPECT_EQ(big_integer_digits(value["a"]), "-9223372036854775809");
  EXPECT_EQ(big_integer_digits(value["c"]), std::nullopt);
  EXPECT_TRUE(value["d"].is_number_unsigned());
  // Written back as written, keys in byte order.
  EXPECT_EQ(to_json_text(value), R"({"a":-9223372036854775809,"b":123456789012345678901,"c":1000.0,"d":18446744073709551615})");
  EXPECT_THROW(parse_json("{\"a\":"), JsonSyntaxError);
  EXPECT_THROW(parse_json("[1] x"), JsonSyntaxError);
}

// A signal handled on the reading thread may leave errno set behind it (the
// web engine suspends the program's main thread for its garbage collector
// with a signal whose handler ends in sigsuspend, which leaves EINTR). An
// integer read meanwhile is still the integer: here every byte of a long
// array is read while a second thread signals the reader without pause.
TEST(ParseJson, IntegersStayIntegersWhileASignalSetsErrno) {
  std::string text = "[";
  for (int i = 0; i < 300000; ++i) text += std::to_string(i % 256) + "," + std::to_string(-(i % 1000)) + ",";
  text += "0]";
  const Json value = test::while_signals_set_errno([&] { return parse_json(text); });
  ASSERT_EQ(value.size(), 600001U);
  size_t others = 0;
  for (const Json& number : value) others += number.is_number_integer() ? 0 : 1;
  EXPECT_EQ(others, 0U);
  EXPECT_EQ(value[511], -255);
  EXPECT_EQ(value[510], 255);
}

// Nesting is bounded: the reader stops at the first level past the limit, so a
// text of any depth is refused without building or recursing over it.
TEST(ParseJson, RefusesNestingPastTheLimit) {
  auto nested = [](size_t depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); };
  auto objects = [](size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
  };
  EXPECT_NO_THROW(parse_json(nested(kMaxJsonDepth, '[', ']')));
  EXPECT_NO_THROW(parse_json(objects(kMaxJsonDepth)));
  for (const std::string& text : {nested(kMaxJsonDepth + 1, '[', ']'), objects(kMaxJsonDepth + 1),
                                  nested(1000000, '[', ']'), std::string(1000000, '[')}) {
    try {
      parse_json(text);
      ADD_FAILURE() << "parsed " << text.size() << " bytes";
    } catch (const JsonSyntaxError& error) {
      EXPECT_STREQ(error.what(), "nested deeper than 512 levels");
    }
  }
  // Siblings do not add up.
  EXPECT_NO_THROW(parse_json("[" + nested(kMaxJsonDepth - 1, '[', ']') + "," + nested(kMaxJsonDepth - 1, '[', ']') + "]"));
}

TEST(ParseJson, FailuresCarryTheReadersText) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\":", "parse error at line 1, column 6: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {R"("\ud800")", R"(parse error at line 1, column 8: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '"\ud800"')"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parse_json(text);
      ADD_FAILURE() << text;
    } catch (const JsonSyntaxError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// A number is read no longer than any column's value is written: one past
// the bound is refused at the character that passes it, quoting its start.
TEST(ParseJson, RefusesANumberLongerThanTheBound) {
  const std::string digits(kMaxNumberLength, '7');
  for (const std::string& text : {"0." + digits.substr(2), "-0." + digits.substr(3), "[1." + digits.substr(2) + "]",
                                  "{\"a\":\"" + digits + digits + "\"}"}) {
    EXPECT_NO_THROW(parse_json(text)) << text.size();
  }
  const std::string refusal = "number longer than 1100 characters: `-" + std::string(63, '7') + "…`";
  for (const std::string& text : {"-" + digits, "[0, -" + digits + "9]", "-" + digits + "x", "{\"a\": -" + digits + digits + "}"}) {
    try {
      parse_json(text);
      ADD_FAILURE() << text.size();
    } catch (const JsonSyntaxError& error) {
      EXPECT_EQ(error.what(), refusal);
    }
  }
  // A fault before the number is the reader's own.
  EXPECT_THROW(
      {
        try {
          parse_json("[x, " + digits + digits + "]");
        } catch (const JsonSyntaxError& error) {
          EXPECT_TRUE(std::string(error.what()).starts_with("parse error at line 1, column 2:")) << error.what();
          throw;
        }
      },
      JsonSyntaxError);
}

// What parse_json throws for a text, or "read".
std::string parse_json_says(const std::string& text) {
  try {
    parse_json(text);
  } catch (const JsonSyntaxError& error) {
    return error.what();
  }
  return "read";
}

// json_text_error says what parse_json says, the text handed out in pieces of
// any size, strings of any length and what follows them on their line
// included; a long string's middle is not handed to the reader, yet a fault in
// it is found where it stands. The reader's quote of a text is its first
// characters.
TEST(JsonTextError, SaysWhatTheReaderSays) {
  const std::string a(5000, 'a');
  const std::string mixed = [] {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "x\\u00e9\\n\\\"\\\\\\ud83d\\ude00\\u20ac\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 ";
    return text;
  }();
  const std::string texts[] = {
      "[\"" + a + "\", \"" + mixed + "\"]",
      "[\"" + a + "\", x]",
      "[\"" + mixed + "\",\n \"" + a + "\" x]",
      "[\"" + a + "\n\"]",
      "[\"" + a + "\\x\"]",
      "[\"" + a + "\\u12G4\"]",
      "[\"" + a + "\\ud800x\"]",
      "[\"" + a + "\\ud800\\u0041\"]",
      "[\"" + a + "\\udc00\"]",
      "[\"" + a + "\xFF\"]",
      "[\"" + a + "\xED\xA0\x80\"]",
      "[\"" + a + "\xC3\"]",
      "[\"" + a + "\\u00",
      "[\"" + a,
      "\"" + a + "\" \"" + a + "\"",
      "{\"" + a + "\": 1, \"" + a + "\" 2}",
      "[\"" + a + "\", " + std::string(kMaxNumberLength + 1, '1') + "]",
      "[\"" + a + std::string(kMaxNumberLength + 1, '1') + "\"]",
      std::string(kMaxJsonDepth, '[') + "\"" + a + "\"" + std::string(kMaxJsonDepth, ']'),
      std::string(kMaxJsonDepth + 1, '[') + "\"" + a + "\"" + std::string(kMaxJsonDepth + 1, ']'),
  };
  for (const std::string& text : texts) {
    const std::string reader_says = parse_json_says(text);
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}, text.size()}) {
      size_t at = 0;
      const auto said = json_text_error([&](std::string& out) {
        if (at >= text.size()) return false;
        out = text.substr(at, piece);
        at += out.size();
        return true;
      });
      EXPECT_EQ(said.value_or("read"), reader_says) << text.substr(0, 80) << " in pieces of " << piece;
    }
    EXPECT_EQ(json_text_error(text).value_or("read"), reader_says);
    EXPECT_LT(reader_says.size(), 400u) << reader_says;
  }
  EXPECT_EQ(parse_json_says("[\"" + a), "parse error at line 1, column 5003: syntax error while parsing value - invalid "
                                       "string: missing closing quote; last read: '\"" + std::string(63, 'a') + "…'");
}

TEST(DescribeValue, AsRefusalsQuoteThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"1.0", "floating point `1.0`"},
      {"1e3", "floating point `1000.0`"},
      {"1e20", "floating point `1e+20`"},
      {"99999999999999999999", "integer `99999999999999999999`"},
      {R"("a\"b\\c\nd")", R"(string "a\"b\\c\nd")"},
      {"[1]", "sequence"},
      {"{}", "map"},
      // A long value by its first characters.
      {"\"" + std::string(70, 'x') + "\"", "string \"" + std::string(64, 'x') + "…\""},
      {std::string(70, '9'), "integer `" + std::string(64, '9') + "…`"},
  };
  for (const auto& [text, description] : cases) EXPECT_EQ(describe_value(parse_json(text)), description) << text;
}

}  // namespace
}  // namespace hw
