// A JSON text as the web page's JSON.parse reads it and JSON.stringify writes
// it again, done here so that a large document read from a file need not
// travel to the page and back: what the page would have sent, from the text.
//
// The page reads every number as a double and writes it the shortest way
// (1500.0 -> 1500, 9007199254740993 -> 9007199254740992, 1e400 -> null),
// drops the white space, writes each text with the fewest escapes, and keeps
// an object's members in its own order: keys that are array indices first,
// ascending, then the others as they first appeared, each with its last value.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// One member of the document's top-level object: its key (escapes read; a lone
// surrogate read as U+FFFD), the span of its last value in the text, and the
// number of that value's elements when it is an array.
struct PageMember {
  std::string key;
  std::string_view value;
  std::optional<std::size_t> elements;
};

// The document's top-level object, its members in the page's order; empty
// for a document that is no object. nullopt when JSON.parse would refuse the
// text. The members' spans point into `text`.
std::optional<std::vector<PageMember>> page_document_members(std::string_view text);

// A long text read a window at a time: `from(at, least)` answers the text from
// offset `at` on, at least `least` bytes of it where the text holds them (all
// that is left otherwise); a window stays valid until the next call.
using TextWindows = std::function<std::string_view(std::size_t at, std::size_t least)>;

// A member of the document as page_document_spans finds it: its value is the
// `size` bytes from offset `at`.
struct PageSpan {
  std::string key;
  std::size_t at = 0, size = 0;
  std::optional<std::size_t> elements;
};

// page_document_members of a text of `size` bytes read by windows: an array is
// read one element at a time, so that no window need hold more than one
// element of it (or one value that is no array but a string, which is read on
// a window at a time). Bytes that are not UTF-8 are read as the page's decoder
// reads them (U+FFFD). Beyond the page's reading, the bounds of the program's
// reader hold: a number longer than kMaxNumberLength or nesting past
// kMaxJsonDepth is refused where it passes the bound.
std::optional<std::vector<PageSpan>> page_document_spans(const TextWindows& text, std::size_t size);

// Where the value that starts at `at` (white space before it allowed) ends,
// as page_document_spans reads it with `depth` objects and arrays around it;
// nullopt when it would refuse it.
std::optional<std::size_t> page_value_end(const TextWindows& text, std::size_t size, std::size_t at, int depth);

}  // namespace hw
