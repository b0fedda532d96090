// Invoice lines as the page hands them over (`LineItemInput`), read leniently:
// a key that is absent or of another kind counts as empty, zero or no time entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json.h"

namespace hw::billing {

struct LineInput {
  std::string description;
  double quantity = 0;
  double unit_price = 0;
  std::optional<int64_t> time_entry_id;
};

// One line from any JSON value; only an object carries values.
LineInput read_line(const Json& element);

// The lines of a text holding a JSON array of objects (blanks around it
// allowed); nothing when the text is not JSON, not an array, has more after the
// array, or holds an element that is not an object: it is no list of lines.
std::optional<std::vector<LineInput>> read_line_list(std::string_view text);

}  // namespace hw::billing
