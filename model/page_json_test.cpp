#include "model/page_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "text/json_reader.h"

namespace hw {
namespace {

// The members as "key=value#elements", or "refused"; the same whether the
// text is read whole or by windows no larger than asked for.
std::vector<std::string> listed(std::string_view text) {
  const auto members = page_document_members(text);
  const auto spans = page_document_spans(
      [text](size_t at, size_t least) { return at < text.size() ? text.substr(at, least) : std::string_view(); },
      text.size());
  EXPECT_EQ(members.has_value(), spans.has_value()) << text;
  if (!members) return {"refused"};
  std::vector<std::string> out;
  for (size_t i = 0; i < members->size(); ++i) {
    const PageMember& m = (*members)[i];
    out.push_back(m.key + "=" + std::string(m.value) + (m.elements ? "#" + std::to_string(*m.elements) : ""));
    if (spans && i < spans->size()) {
      const PageSpan& s = (*spans)[i];
      EXPECT_EQ(s.key + "=" + std::string(text.substr(s.at, s.size)) + (s.elements ? "#" + std::to_string(*s.elements) : ""),
                out.back());
    }
  }
  if (spans) {
    EXPECT_EQ(spans->size(), members->size()) << text;
  }
  return out;
}

// Values the page reads: numbers of every form (past the doubles too),
// escapes, surrogates, white space between the tokens.
TEST(PageJson, ValuesThePageReadsAreRead) {
  for (const std::string& text : {
           std::string("[1500.0, -0, -0.0, 0.1, 1e2, 1E400, -1e400, 1e-400, 123456789012345678901234, 9007199254740993, "
                       "1.5e-7, 0.000001, 1e21, 999999999999999, -12, 2.50, 100e-2, 0.0000e5, 1e-324, 5e-324, "
                       "1.7976931348623157e308, 1.8e308, 0.00e999, 10000000000000000e-16]"),
           std::string(R"( { "a" : "x\u00e9\/\"\n\u0001\ud83d\ude00\t" , "b" : [ true , false , null , {} , [] ] } )"),
           std::string(R"("\ud800 \uDC00x")"),
           std::string("\"caf\xC3\xA9 1.50\""),
       }) {
    EXPECT_NE(listed(text), std::vector<std::string>{"refused"}) << text;
  }
}

TEST(PageJson, TheDocumentsMembersAreThoseThePageLists) {
  EXPECT_EQ(listed(R"({"b":[1,[2,3],{"x":[4]}],"a":{},"10":[],"2":"t","b":[],"\u0041":[[]]})"),
            (std::vector<std::string>{"2=\"t\"", "10=[]#0", "b=[]#0", "a={}", "A=[[]]#1"}));
  EXPECT_EQ(listed("[1, 2]"), std::vector<std::string>{});
  EXPECT_EQ(listed(" null "), std::vector<std::string>{});
  // Beyond the page's reading, the program's reader's bounds: nesting up to
  // 512 levels and numbers up to 1100 characters.
  const auto nested = [](size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const std::string digits(kMaxNumberLength, '1');
  for (const std::string& read : {nested(kMaxJsonDepth), "{\"a\": " + nested(kMaxJsonDepth - 1) + "}",
                                  "{\"a\": [" + nested(kMaxJsonDepth - 2) + "]}", digits, "{\"a\": [-1." + digits.substr(3) + "]}"}) {
    EXPECT_NE(listed(read), std::vector<std::string>{"refused"}) << read.substr(0, 20);
  }
  for (const std::string& refused : {nested(kMaxJsonDepth + 1), "{\"a\": " + nested(kMaxJsonDepth) + "}",
                                     "{\"a\": [" + nested(kMaxJsonDepth - 1) + "]}", digits + "1", "{\"a\": [-1." + digits.substr(2) + "]}"}) {
    EXPECT_EQ(listed(refused), std::vector<std::string>{"refused"}) << refused.substr(0, 20);
  }
  // Members and elements across the edges of the windows, one larger than a window.
  std::string long_text = "{";
  for (int i = 0; i < 3000; ++i) {
    long_text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": [\"" + std::string(size_t(i % 97), 'x') +
                 "\", 1.5e3 , {\"a\": [true]}" + (i == 1500 ? ", \"" + std::string(200000, 'y') + "\"" : "") + "]";
  }
  long_text += ", \"t\": \"" + std::string(150000, 'z') + "\"}";
  EXPECT_EQ(listed(long_text).size(), 3001u);
  EXPECT_EQ(listed(long_text + ",").front(), "refused");

  // What JSON.parse refuses.
  for (const std::string& wrong : std::vector<std::string>{"", " ", "\xEF\xBB\xBF{}", "{,}", R"({"a":1,})", "[1,]", "{'a':1}", R"({"a" 1})", "01", "1.", ".5", "+1", "1e",
        "-", "tru", "nul", "[1 2]", "{} {}", "[", "]", R"("a)", "\"\x01\"", R"("\x")", R"("\u12G4")", "NaN",
        "Infinity", std::string(100000, '['), "{\"a\":[}"}) {
    EXPECT_EQ(listed(wrong), std::vector<std::string>{"refused"}) << wrong;
  }
}

// A text the page refuses is refused once a window holds its fault, however
// much follows it; a word, escape or number that only crosses a window's edge
// is read on into the next window.
TEST(PageJson, AFaultIsFoundInTheWindowThatHoldsIt) {
  const std::string tail = ", " + std::string(8 << 20, ' ') + "\"" + std::string(size_t{8} << 20, 'x') + "\"]}";
  const auto furthest_read = [](const std::string& text) {
    size_t furthest = 0;
    const auto spans = page_document_spans(
        [&](size_t at, size_t least) {
          const std::string_view window = at < text.size() ? std::string_view(text).substr(at, least) : std::string_view();
          furthest = std::max(furthest, at + window.size());
          return window;
        },
        text.size());
    return std::pair{spans.has_value(), furthest};
  };
  const std::string long_row = "{\"note\": \"" + std::string(200000, 'n') + "\", ";
  const struct {
    std::string head;
    size_t fault_at;  // about where the fault stands
  } cases[] = {
      {R"({"clients": [{"name": tru, "id": 1})", 25},
      {R"({"clients": [{"name": "A\x"})", 28},
      {"{\"clients\": [{\"name\": \"A\x01\"}", 25},
      {R"({"clients": [{"id": 1.e3})", 22},
      {R"({"clients": [{"id": 1} {"id": 2})", 23},
      {R"({"clients": [{name: "A"})", 15},
      {R"({"note": [1, 2 3)", 16},
      {R"({"clients": )" + long_row + R"("id": -x})", 200030},
      // Past the reader's bounds, however the value goes on.
      {R"({"clients": [{"id": )" + std::string(size_t{4} << 20, '9'), 1120},
      {R"({"note": )" + std::string(size_t{4} << 20, '['), 520},
      {std::string(size_t{4} << 20, '['), 520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.substr(0, 40));
    const auto [read, furthest] = furthest_read(c.head + tail);
    EXPECT_FALSE(read);
    EXPECT_LE(furthest, 2 * (c.fault_at + (size_t{1} << 16)));
  }
  // A string that is a member's value, or the document, is read on a window
  // at a time, whether it closes or not.
  const std::string long_text(size_t{3} << 20, 's');
  for (const auto& [text, read] : {std::pair{"{\"note\": \"" + long_text + "\\n\\u00e9\", \"a\": [1]}", true},
                                   std::pair{"\"" + long_text + "\"", true},
                                   std::pair{"{\"note\": \"" + long_text, false},
                                   std::pair{"\"" + long_text + "\x01\"", false}}) {
    size_t largest = 0;
    const auto spans = page_document_spans(
        [&](size_t at, size_t least) {
          largest = std::max(largest, least);
          return at < text.size() ? std::string_view(text).substr(at, least) : std::string_view();
        },
        text.size());
    EXPECT_EQ(spans.has_value(), read) << text.substr(0, 12);
    EXPECT_LE(largest, size_t{1} << 16);
  }

  // Around the first window's edge.
  for (const std::string token : {"true", "false", "null", "\"\\u00e9\"", "\"\\n\"", "-1.5e+3", "12345"}) {
    for (size_t edge = (size_t{1} << 16) - 12; edge < (size_t{1} << 16) + 2; ++edge) {
      const std::string head = R"({"a": [")";
      const std::string text = head + std::string(edge - head.size() - 3, 'p') + "\", " + token + "]}";
      EXPECT_TRUE(furthest_read(text).first) << token << " at " << edge;
    }
  }
  // An escape of a string read on across the windows' edge.
  for (const std::string escape : {"\\u00e9", "\\n", "\\\"", "\\u00", "\\x"}) {
    const bool read = escape != "\\u00" && escape != "\\x";
    for (size_t edge = (size_t{1} << 16); edge < (size_t{1} << 16) + 10; ++edge) {
      const std::string head = R"({"a": ")";
      const std::string text = head + std::string(edge - head.size(), 'p') + escape + "q\"}";
      EXPECT_EQ(furthest_read(text).first, read) << escape << " at " << edge;
    }
  }
}

}  // namespace
}  // namespace hw
