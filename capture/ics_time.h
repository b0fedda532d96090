// The times of the iCalendar reader: the zones TZID values name, the instants
// clock times in them stand for, and the stored texts of instants and dates.
// Pure, like the reader: the process's own time zone plays no part.
#pragma once

#include <unicode/basictz.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hw::capture {

// The zone a TZID value names in ICU's zone database (an IANA name or alias,
// a Windows zone name, or a registry prefix before an IANA name), or null.
std::unique_ptr<icu::BasicTimeZone> zone_of_tzid(std::string_view tzid);

// A trimmed DTSTART or DTEND value as the instant (seconds since the epoch)
// it names in `zone` (null: none named or unknown), or nullopt when it names
// none (a date, a clock time without a zone, any other form).
std::optional<int64_t> ics_instant(std::string_view value,
                                   const icu::BasicTimeZone *zone);

// An instant in the stored UTC form, "YYYY-MM-DDTHH:MM:SSZ"; nullopt outside
// the years 0000 to 9999.
std::optional<std::string> utc_text(int64_t at);

// A date "YYYY-MM-DD" moved by `days`; nullopt for any other text.
std::optional<std::string> date_plus_days(std::string_view date, int64_t days);

} // namespace hw::capture
