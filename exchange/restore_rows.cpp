// A document's row as the restore reads it: from a value built as a whole, or
// straight from its text where it holds only what backups hold.
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

#include "exchange/restore_parts.h"
#include "model/json.h"
#include "model/json_text.h"
#include "text/json_reader.h"
#include "text/utf8.h"

namespace hw::exchange {

const Json* find(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(std::string(key));
  return it == row.end() ? nullptr : &*it;
}

const Cell* find(const Row& row, std::string_view key) {
  for (const auto& [name, cell] : std::ranges::reverse_view(row)) {
    if (name == key) return &cell;
  }
  return nullptr;
}

std::optional<int64_t> as_integer(const Cell* value) {
  if (value == nullptr) return std::nullopt;
  if (value->kind == Cell::Integer) return value->integer;
  if (value->kind == Cell::Unsigned &&
      value->unsigned_integer <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return static_cast<int64_t>(value->unsigned_integer);
  }
  return std::nullopt;
}

std::optional<double> as_number(const Cell* value) {
  if (value == nullptr) return std::nullopt;
  switch (value->kind) {
    case Cell::Integer: return static_cast<double>(value->integer);
    case Cell::Unsigned: return static_cast<double>(value->unsigned_integer);
    case Cell::Float: return value->number;
    case Cell::BigInteger: return std::strtod(std::string(value->text).c_str(), nullptr);
    default: return std::nullopt;
  }
}

const std::string_view* as_text(const Cell* value) {
  return value != nullptr && value->kind == Cell::Text ? &value->text : nullptr;
}

namespace {

// A value of a document built as a whole.
Cell cell_of(const Json& value) {
  Cell cell;
  switch (value.type()) {
    case Json::value_t::null: cell.kind = Cell::Null; break;
    case Json::value_t::boolean:
      cell.kind = Cell::Boolean;
      cell.flag = value.get<bool>();
      break;
    case Json::value_t::number_integer:
      cell.kind = Cell::Integer;
      cell.integer = value.get<int64_t>();
      break;
    case Json::value_t::number_unsigned:
      cell.kind = Cell::Unsigned;
      cell.unsigned_integer = value.get<uint64_t>();
      break;
    case Json::value_t::number_float:
      cell.kind = Cell::Float;
      cell.number = value.get<double>();
      break;
    case Json::value_t::string:
      cell.kind = Cell::Text;
      cell.text = value.get_ref<const std::string&>();
      break;
    case Json::value_t::binary:
      if (big_integer_digits(value)) {
        const Json::binary_t& digits = value.get_binary();
        cell.kind = Cell::BigInteger;
        cell.text = std::string_view(reinterpret_cast<const char*>(digits.data()), digits.size());
      }
      break;
    default: break;
  }
  return cell;
}

}  // namespace

Row row_of(const Json& value) {
  Row row;
  if (!value.is_object()) return row;
  for (const auto& [key, member] : value.items()) row.emplace_back(key, cell_of(member));
  return row;
}

std::string not_a_backup_text(char first) {
  std::string_view holds = "a number";
  switch (first) {
    case '[': holds = "a list"; break;
    case '"': holds = "a text"; break;
    case 't':
    case 'f': holds = "a true or false value"; break;
    case 'n': holds = "null"; break;
    default: break;
  }
  return "This file is not a backup: it holds " + std::string(holds) + ", not an object of tables";
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace {

// A string without escapes at `i` (its quotes), as the reader would read it;
// nullopt for anything else.
std::optional<std::string_view> quick_string(std::string_view t, size_t& i) {
  if (i >= t.size() || t[i] != '"') return std::nullopt;
  const size_t end = t.find('"', i + 1);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view text = t.substr(i + 1, end - i - 1);
  bool ascii = true;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\' || byte < 0x20) return std::nullopt;
    ascii = ascii && byte < 0x80;
  }
  if (!ascii && utf8_error(text)) return std::nullopt;
  i = end + 1;
  return text;
}

// A number, true, false, null or a string at `i`; nullopt for anything the
// quick reading leaves to the reader (an array, an object, an escape, a number
// beyond a double's range, a wrong text).
std::optional<Cell> quick_value(std::string_view t, size_t& i) {
  Cell cell;
  if (i >= t.size()) return std::nullopt;
  const char c = t[i];
  if (c == '"') {
    const auto text = quick_string(t, i);
    if (!text) return std::nullopt;
    cell.kind = Cell::Text;
    cell.text = *text;
    return cell;
  }
  for (const auto& [word, kind, flag] : {std::tuple{std::string_view("true"), Cell::Boolean, true},
                                          std::tuple{std::string_view("false"), Cell::Boolean, false},
                                          std::tuple{std::string_view("null"), Cell::Null, false}}) {
    if (t.substr(i, word.size()) == word) {
      i += word.size();
      cell.kind = kind;
      cell.flag = flag;
      return cell;
    }
  }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  const size_t start = i;
  size_t at = i;
  const auto digits = [&] {
    const size_t from = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    return at > from;
  };
  if (at < t.size() && t[at] == '-') ++at;
  if (at < t.size() && t[at] == '0') {
    ++at;
  } else if (!digits()) {
    return std::nullopt;
  }
  bool whole = true;
  if (at < t.size() && t[at] == '.') {
    ++at;
    if (!digits()) return std::nullopt;
    whole = false;
  }
  if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
    ++at;
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) ++at;
    if (!digits()) return std::nullopt;
    whole = false;
  }
  const std::string_view number = t.substr(start, at - start);
  if (number.size() > kMaxNumberLength) return std::nullopt;  // the reader refuses it
  const char* first = number.data();
  const char* last = first + number.size();
  if (whole) {
    if (auto [end, ec] = std::from_chars(first, last, cell.integer); ec == std::errc() && end == last) {
      cell.kind = Cell::Integer;
    } else if (number[0] != '-' && std::from_chars(first, last, cell.unsigned_integer).ec == std::errc()) {
      cell.kind = Cell::Unsigned;
    } else {
      cell.kind = Cell::BigInteger;  // the reader keeps an integer past 64 bits as its digits
      cell.text = number;
    }
  } else {
    auto [end, ec] = std::from_chars(first, last, cell.number);
    if (ec != std::errc() || end != last) return std::nullopt;
    cell.kind = Cell::Float;
  }
  i = at;
  return cell;
}

}  // namespace

bool quick_object(std::string_view t, size_t& i, Row& row) {
  row.clear();
  const auto space = [&] {
    while (i < t.size() && is_json_space(t[i])) ++i;
  };
  if (i >= t.size() || t[i] != '{') return false;
  ++i;
  space();
  if (i < t.size() && t[i] == '}') {
    ++i;
    return true;
  }
  for (;;) {
    const auto key = quick_string(t, i);
    if (!key) return false;
    space();
    if (i >= t.size() || t[i] != ':') return false;
    ++i;
    space();
    auto value = quick_value(t, i);
    if (!value) return false;
    row.emplace_back(*key, *value);
    space();
    if (i < t.size() && t[i] == ',') {
      ++i;
      space();
      continue;
    }
    if (i < t.size() && t[i] == '}') {
      ++i;
      return true;
    }
    return false;
  }
}

namespace {

// A row object's text read by quick_object, white space around it aside.
std::optional<Row> quick_row(std::string_view t) {
  Row row;
  size_t i = 0;
  while (i < t.size() && is_json_space(t[i])) ++i;
  if (!quick_object(t, i, row)) return std::nullopt;
  while (i < t.size() && is_json_space(t[i])) ++i;
  if (i != t.size()) return std::nullopt;
  return row;
}

}  // namespace

void read_row(std::string_view text, const std::function<void(const Row&)>& each) {
  if (const auto row = quick_row(text)) return each(*row);
  Json value;
  try {
    value = parse_json(text);
  } catch (const JsonSyntaxError&) {
    throw MalformedJsonText();
  }
  each(row_of(value));
}

RowsOf rows_of_value(const Json& data) {
  return [&data](std::string_view key) -> std::optional<TableRows> {
    const Json* rows = find(data, key);
    if (rows == nullptr || !rows->is_array() || rows->empty()) return std::nullopt;
    return TableRows{rows->size(), [rows](const std::function<void(const Row&)>& each) {
                       for (const Json& row : *rows) each(row_of(row));
                     }};
  };
}

}  // namespace hw::exchange
