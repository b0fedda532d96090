// Invoice lines as the page hands them over (`LineItemInput`), read leniently:
// a key that is absent or of another kind counts as empty, zero or no time entry;
// and the invoice a recurring schedule's lines make, which its commands and the
// restore both require of a stored schedule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/json.h"

namespace hw {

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

// The invoice a schedule makes: its lines. Its figures are reckoned when it is
// made, in the unit of the currency.
struct ScheduledInvoice {
  std::vector<LineInput> lines;
};

// Why a schedule can make no invoice: the field at fault and what is wrong with it.
struct UnusableSchedule {
  std::string_view field;
  std::string_view why;
};

// A schedule's invoice, or why it has none: lines that are no list of lines,
// or figures beyond a float's range (its subtotal, tax or total, reckoned
// unrounded, the tax multiplied before it is divided), which no column could store.
std::variant<ScheduledInvoice, UnusableSchedule> scheduled_invoice(std::string_view line_items_json, double tax_rate,
                                                                   double discount);

// "Refused to store {field}{of}: it {why}", the refusal of a schedule that can
// make no invoice; `of` names the row (" of recurring invoice 3") where a
// restore refuses it.
std::string unusable_schedule_text(const UnusableSchedule& fault, std::string_view of = {});

}  // namespace hw
