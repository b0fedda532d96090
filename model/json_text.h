// A JSON text read a piece at a time: the members of an object and the
// elements of an array found as spans of the text, without building their
// values. A long argument (a restore's document of a million rows) is read so,
// one row after the other, each row with parse_json.
//
// The scan checks the text's structure (brackets, strings, commas and colons,
// and the nesting below kMaxJsonDepth) but not its numbers and words: those are
// checked where a span is read (parse_json, or json_value_ok for a span read
// no further). Wherever the scan finds the text wrong, the caller leaves it to
// parse_json of the whole text to say what is wrong.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw {

// A command argument's JSON text as the call carried it, unread: the command
// reads it piece by piece (see JsonText in core/command.h).
struct JsonText {
  std::string_view text;
};

// Thrown by a command that finds its JsonText argument to be no JSON text: the
// dispatcher then reads the whole arguments with parse_json, which says why.
class MalformedJsonText : public std::runtime_error {
 public:
  MalformedJsonText() : std::runtime_error("malformed JSON text") {}
};

// The first character of the value in `text` after white space, or '\0' when
// there is none.
char first_json_char(std::string_view text);

// An object's members in order: each key as read, and its value's span. The
// object stands at `depth` in its document (1 for the document itself), which
// bounds how deep its values may nest. nullopt when the text is no object
// (white space around it aside) or the scan finds it wrong.
std::optional<std::vector<std::pair<std::string, std::string_view>>> json_object_members(std::string_view text,
                                                                                         int depth = 1);

// Calls `each` with the span of every element of an array's text, in order;
// false (stopping there) when the text is no array or the scan finds it wrong.
// `depth` as for json_object_members.
bool for_each_json_element(std::string_view text, int depth, const std::function<void(std::string_view)>& each);

// Where the value at `at` (no white space before it) ends, as
// for_each_json_element finds an element's end: past it, or nullopt when the
// scan finds it wrong. `depth` is that of the container holding it.
std::optional<size_t> json_value_end(std::string_view text, size_t at, int depth);

// Whether a span that nobody reads further is a JSON value as parse_json reads it.
bool json_value_ok(std::string_view text);

}  // namespace hw
