// The scan of a JSON text into the spans of its members and elements.
#include "model/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json.h"

namespace hw {
namespace {

using Members = std::vector<std::pair<std::string, std::string_view>>;

std::vector<std::string> elements(std::string_view text, int depth = 1) {
  std::vector<std::string> out;
  if (!for_each_json_element(text, depth, [&](std::string_view e) { out.emplace_back(e); })) out.emplace_back("<wrong>");
  return out;
}

TEST(JsonText, MembersAndElementsAreTheSpansOfTheirValues) {
  const std::string text = " {\"a\" : [1, {\"b\":\"]}\\\\\"}], \"\\u0063\":\"x\\\"}\" ,\"a\":null,\"e\":{}}\n";
  const auto members = json_object_members(text);
  ASSERT_TRUE(members);
  EXPECT_EQ(*members, (Members{{"a", "[1, {\"b\":\"]}\\\\\"}]"}, {"c", "\"x\\\"}\""}, {"a", "null"}, {"e", "{}"}}));
  EXPECT_EQ(first_json_char(text), '{');
  EXPECT_EQ(first_json_char(" \n"), '\0');

  EXPECT_EQ(elements("[1, {\"b\":\"]}\\\\\"}] "), (std::vector<std::string>{"1", "{\"b\":\"]}\\\\\"}"}));
  EXPECT_EQ(elements("[ ]"), std::vector<std::string>{});
  EXPECT_EQ(elements("[\"a\",-1.5e3,true,[[]]]"), (std::vector<std::string>{"\"a\"", "-1.5e3", "true", "[[]]"}));
  EXPECT_EQ(*json_object_members("{}"), Members{});
}

// What the scan does not take; the reader then says what is wrong.
TEST(JsonText, WrongTextsAreNotTaken) {
  for (const std::string text : {"", "[]", "{", "{\"a\":1", "{\"a\" 1}", "{\"a\":1,}", "{\"a\":1} x", "{a:1}",
                                 "{\"a\":[1}", "{\"a\":\"x}", "{\"a\":}", "{\"\\x\":1}", "{\"a\":1 2}"}) {
    EXPECT_FALSE(json_object_members(text)) << text;
  }
  // The elements before the fault have been handed out by then.
  for (const std::string text : {"", "{}", "[1,]", "[1 2]", "[,1]", "[1", "[[1]", "[1]]", "[\"a]"}) {
    EXPECT_EQ(elements(text).back(), "<wrong>") << text;
  }
  // Nesting is counted from where the container stands in its document.
  const std::string deep = std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']');
  EXPECT_EQ(elements("[" + deep + "]").size(), 1u);
  EXPECT_EQ(elements("[" + deep + "]", 2), std::vector<std::string>{"<wrong>"});
  EXPECT_TRUE(json_value_ok(" [1, {\"a\": \"\\u00e9\"}] "));
  for (const std::string text : {"tru", "1.", "[1,]", "\"\\x\"", "\"\xff\""}) EXPECT_FALSE(json_value_ok(text)) << text;
}

}  // namespace
}  // namespace hw
