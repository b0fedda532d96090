// Reading a record from the text of a file, as opposed to a command's arguments
// (which arrive parsed, one value per key, keys in byte order):
// - keys are visited in the order in which they stand in the text, so the first
//   malformed field in the text is the one reported;
// - a known key that stands twice in one object fails with "duplicate field `{}`";
// - every failure text ends with " at line {} column {}": where the reader stood.
// Field values are decoded by the same rules and texts as command arguments.
//
// The reader never recurses on the input: the records' own nesting is fixed by
// their field tables, and values under unknown keys are skipped with an explicit
// stack. Nesting deeper than kMaxTextDepth fails with "recursion limit exceeded".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/record.h"

namespace hw {

// Objects and arrays may be nested at most this deep (the record itself counts).
inline constexpr int kMaxTextDepth = 127;

// A failure while reading: the text, and where the reader stood (a byte index
// into the text) once that is known.
struct TextFailure {
  std::string message;
  std::optional<size_t> at;
};

// A cursor over JSON text with the reader's failure texts and positions. Methods
// named fail_* throw TextFailure.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // The next byte after any blanks (space, tab, line feed, carriage return), not
  // consumed; nullopt at the end of the text.
  std::optional<char> peek_non_blank();
  void eat() { ++index_; }

  // A failure at the last byte read; one at the byte looked at (the next one).
  [[noreturn]] void fail_here(std::string message) const;
  [[noreturn]] void fail_at_peek(std::string message) const;
  // Gives a failure without a position the current one.
  void place(TextFailure& failure) const {
    if (!failure.at) failure.at = index_;
  }
  // " at line {} column {}" for a byte index: the line counted from 1, the
  // column the number of bytes of that line before the index.
  std::string position_text(size_t at) const;

  // One level of nesting more or less; the level past the limit fails.
  void open_nested();
  void close_nested() { --depth_; }

  // A value that is not an array or an object, read whole (the reader stands on it).
  Json read_scalar();
  // Any value, skipped.
  void skip_value();

  // The parts of an object and of an array, as the record readers walk them.
  // next_key: the next key of an object, or nullopt when the closing brace follows
  // (not consumed). next_element: whether another element follows.
  std::optional<std::string> next_key(bool& first);
  void expect_colon();
  bool next_element(bool& first);
  void end_object();
  void end_array();
  // Only blanks may follow the value.
  void end_of_text();

 private:
  std::string read_string();  // the reader stands on the opening quote
  uint32_t read_hex4();
  void read_literal(std::string_view rest);
  std::string_view scan_number();
  void read_key_and_colon();

  std::string_view text_;
  size_t index_ = 0;
  int depth_ = 0;
};

namespace detail {

template <typename R>
R read_text_record(TextReader& reader);

template <typename T>
void read_text_value(TextReader& reader, T& out) {
  if constexpr (IsRecord<T>::value) {
    out = read_text_record<T>(reader);
  } else if constexpr (IsOptional<T>::value) {
    const std::optional<char> c = reader.peek_non_blank();
    if (c == 'n') {
      reader.read_scalar();
      out.reset();
    } else {
      typename Unwrapped<T>::type value{};
      read_text_value(reader, value);
      out = std::move(value);
    }
  } else {
    // A plain value is read whole and decoded by the argument rules; an array or
    // an object in its place is refused as it starts.
    const std::optional<char> c = reader.peek_non_blank();
    if (!c) reader.fail_at_peek("EOF while parsing a value");
    std::optional<std::string> error;
    if (*c == '[') error = decode_value(Json::array(), out);
    else if (*c == '{') error = decode_value(Json::object(), out);
    else error = decode_value(reader.read_scalar(), out);
    if (error) reader.fail_here(std::move(*error));
  }
}

// Reads the value of the field named `key`, if the record has one.
template <typename R, size_t I = 0>
bool read_text_field(TextReader& reader, const std::string& key, R& record, std::vector<bool>& present) {
  constexpr auto& fields = RecordInfo<R>::fields;
  if constexpr (I < field_count<R>()) {
    const auto& field = std::get<I>(fields);
    if (key != field.key) return read_text_field<R, I + 1>(reader, key, record, present);
    if (present[I]) throw TextFailure{"duplicate field `" + key + "`", std::nullopt};
    reader.expect_colon();
    read_text_value(reader, record.*(field.member));
    present[I] = true;
    return true;
  } else {
    return false;
  }
}

template <typename R>
void read_text_fields(TextReader& reader, R& record) {
  std::vector<bool> present(field_count<R>(), false);
  bool first = true;
  while (std::optional<std::string> key = reader.next_key(first)) {
    if (!read_text_field(reader, *key, record, present)) {
      reader.expect_colon();
      reader.skip_value();  // an unknown key, however often it stands
    }
  }
  if (auto missing = first_missing_field<R>(present)) throw TextFailure{std::move(*missing), std::nullopt};
}

template <typename R, size_t I = 0>
void read_text_element(TextReader& reader, R& record, size_t index) {
  if constexpr (I < field_count<R>()) {
    if (index != I) return read_text_element<R, I + 1>(reader, record, index);
    read_text_value(reader, record.*(std::get<I>(RecordInfo<R>::fields).member));
  }
}

template <typename R>
void read_text_elements(TextReader& reader, R& record) {
  constexpr size_t count = field_count<R>();
  bool first = true;
  size_t length = 0;
  while (length < count && reader.next_element(first)) read_text_element(reader, record, length++);
  if (length < MinElements<R>::value) {
    throw TextFailure{"invalid length " + std::to_string(length) + ", expected struct " +
                          std::string(RecordInfo<R>::name) + " with " + std::to_string(count) + " elements",
                      std::nullopt};
  }
  if (length < count) return;  // trailing optional fields left out
  while (reader.next_element(first)) {
    reader.skip_value();
    ++length;
  }
  if (length > count) {
    throw TextFailure{"invalid length " + std::to_string(length) + ", expected fewer elements in array",
                      std::nullopt};
  }
}

// A record in its object or array form. A failure inside it that carries no
// position yet gets the one after the record's closing bracket (or, when that is
// not there, after the blanks that follow the failure).
template <typename R>
R read_text_record(TextReader& reader) {
  const std::optional<char> c = reader.peek_non_blank();
  if (!c) reader.fail_at_peek("EOF while parsing a value");
  R record{};
  std::optional<TextFailure> failure;
  if (*c == '{' || *c == '[') {
    const bool object = *c == '{';
    reader.open_nested();
    reader.eat();
    try {
      if (object) read_text_fields(reader, record);
      else read_text_elements(reader, record);
    } catch (TextFailure& inner) {
      failure = std::move(inner);
    }
    reader.close_nested();
    try {
      if (object) reader.end_object();
      else reader.end_array();
    } catch (TextFailure& closing) {
      if (!failure) failure = std::move(closing);
    }
  } else {
    Json value = reader.read_scalar();
    failure = TextFailure{
        "invalid type: " + describe_value(value) + ", expected struct " + std::string(RecordInfo<R>::name),
        std::nullopt};
  }
  if (failure) {
    reader.place(*failure);
    throw std::move(*failure);
  }
  return record;
}

}  // namespace detail

// Decodes a record from a whole text holding one JSON value (blanks around it
// allowed): the record, or the failure text with its position.
template <typename R>
Decoded<R> decode_record_text(std::string_view text) {
  TextReader reader(text);
  try {
    R record = detail::read_text_record<R>(reader);
    reader.end_of_text();
    return record;
  } catch (TextFailure& failure) {
    reader.place(failure);
    return failure.message + reader.position_text(*failure.at);
  }
}

}  // namespace hw
