// Line folds (a line break, then one blank or tab), as iCalendar and mail
// writers make them at a count of octets, inside a character too.
#pragma once

#include <string>
#include <string_view>

namespace hw {

// `bytes` with each UTF-8 character that a line fold splits written whole
// before the fold instead, so that a repair of invalid UTF-8 (valid_utf8)
// keeps it and unfolding the lines afterwards gives the same text as
// unfolding the bytes; every other byte stays where it is.
std::string rejoin_folded_characters(std::string_view bytes);

}  // namespace hw
