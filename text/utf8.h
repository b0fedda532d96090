// UTF-8 checks and repair over the standard library alone, for every layer:
// the database's and the environment's wording of a bad sequence, and the
// repair the web platform's decoder makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hw {

// What a lead byte of UTF-8 starts: the sequence's length in bytes (0 for a
// byte that starts none) and the range its second byte must lie in (the later
// ones lie in 0x80-0xBF), which leaves out overlong forms, surrogates and code
// points past U+10FFFF.
struct Utf8Lead {
  std::size_t width = 0;
  int low = 0x80, high = 0xBF;
};
constexpr Utf8Lead utf8_lead(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2};
  if (c >= 0xE0 && c <= 0xEF) return {3, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF};
  if (c >= 0xF0 && c <= 0xF4) return {4, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF};
  return {};
}

// A description of the first invalid UTF-8 sequence in `bytes` ("invalid utf-8
// sequence of 1 bytes from index 0", "incomplete utf-8 byte sequence from index 3"),
// or nullopt when the bytes are valid UTF-8.
std::optional<std::string> utf8_error(std::string_view bytes);

// `bytes` with each invalid sequence (its longest valid start, or one byte)
// replaced by U+FFFD, the byte that broke it read again as the start of what
// follows (the WHATWG decoder's rules); valid UTF-8 comes back unchanged.
std::string valid_utf8(std::string_view bytes);

// How many bytes of `bytes` end with no character cut short: all of them,
// or those before a last lead byte whose sequence the bytes do not complete.
std::size_t whole_characters(std::string_view bytes);

// What makes a chosen file's bytes no text, the first in their order: a NUL
// byte, or bytes that are not UTF-8 (a sequence cut short at the end
// included); `at` is where it starts.
struct TextFault {
  std::size_t at = 0;
  bool nul = false;
};
std::optional<TextFault> text_fault(std::string_view bytes);

// The refusal of a chosen file that is not text, naming the line (counted
// from 1) that holds its fault: "This file is not text: line 3 holds a NUL
// byte", "... holds bytes that are not UTF-8".
std::string not_text_refusal(std::size_t line, const TextFault& fault);

// A chosen file checked as text a part at a time, in the file's order, so
// that a file of any size is refused as soon as the bytes read show its fault.
// Its lines end at a line feed, a carriage return and line feed, or a carriage
// return alone.
class TextCheck {
 public:
  // Checks `part`, the bytes that follow the `checked()` ones, as far as they
  // end with a whole character (to their end when `last`: they end the file).
  // Answers the refusal (not_text_refusal) of the first fault; the bytes left
  // unchecked are handed again with what follows them.
  std::optional<std::string> next(std::string_view part, bool last);
  std::size_t checked() const { return checked_; }

 private:
  std::size_t checked_ = 0;
  std::size_t line_ = 1;
  bool after_cr_ = false;
};

// Appends the code point `cp` (at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, uint32_t cp);

// The characters a refusal quotes of a value: at most 64 (a long value by its
// first characters, then "…"), so that a refusal stays short whatever it names;
// a NUL is shown as U+2400 (␀).
inline constexpr std::size_t kQuotedCharacters = 64;
std::string quoted_part(std::string_view text);

// At most the first `most` characters of a UTF-8 text, then "…" where it was cut.
std::string clipped_text(std::string_view text, std::size_t most);

// The length of the white space the web platform trims that starts at `at`
// (the UTF-8 forms of U+0009-U+000D, U+0020, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF); 0 for none.
std::size_t space_at(std::string_view s, std::size_t at);

// `text` without the white space the web platform trims (ASCII blanks,
// no-break and other Unicode spaces, line and paragraph separators, the byte
// order mark) at either end. The text is UTF-8.
std::string_view trim_text(std::string_view text);

}  // namespace hw
