// The program's one reader of iCalendar text: it unfolds the text, picks the
// events out of it line by line and turns their start, end and duration into
// the forms stored in calendar_events. It reads only a small subset of the
// format, on purpose exactly the same way for a file and a subscription body:
//
// - a folded line continues the one before it without its first blank;
// - property names are matched case-sensitively, as the line stands, with or
//   without parameters; of these only a time-zone identifier (TZID) on
//   DTSTART and DTEND counts: a clock time in a zone that ICU's zone
//   database knows (an IANA name, or a Windows name through ICU's mapping) is
//   stored as the UTC instant it names; a clock time in an unknown zone stays
//   a local clock time, and a date stays a date;
// - a time ending in "Z" or "z" is a UTC time;
// - the duration is DURATION's, else the time between a start and an end that
//   both name instants, else the rough count of ics_value_to_seconds between
//   them;
// - SUMMARY, LOCATION and DESCRIPTION have their escapes decoded ("\\", "\;",
//   "\," and "\n");
// - the lines of a component nested in an event (an alarm, say) are skipped;
// - an event with a RECURRENCE-ID (one moved instance of a series) is an event
//   of its own beside the series that shares its UID. Repeat rules (RRULE)
//   are not read: a series is its first occurrence;
// - an event whose STATUS is CANCELLED is marked so (and so is a series whose
//   first occurrence a cancelled RECURRENCE-ID names): it is not stored;
// - a DURATION of whole days or weeks on a date without a time counts
//   calendar days: the event ends on the date that many days later, whatever
//   the clocks do in between;
// - unfolding works on the bytes, so a character that a fold splits (writers
//   fold at 75 octets, inside a character too) is whole again; a caller that
//   repairs invalid UTF-8 before this reader must keep such characters whole
//   (rejoin_folded_characters).
//
// Pure: no database, no clock, and the process's own time zone plays no part.
// Time linear in the length of the text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw::capture {

// One finished event, as it is stored. Empty texts are nullopt.
struct IcsEvent {
  std::optional<std::string> uid;
  std::optional<std::string> summary;
  std::optional<std::string> start_time;  // "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" with "Z" for an instant
  std::optional<std::string> end_time;
  std::optional<std::string> location;
  std::optional<std::string> description;
  int64_t duration = 0;  // whole seconds, from 0 to the longest stored duration
  // The occurrence of its series that the event stands for (RECURRENCE-ID),
  // in the form a start is stored in; nullopt for the series itself. Not stored:
  // with the UID it tells the events of a text apart.
  std::optional<std::string> recurrence_id;
  // Called off (STATUS:CANCELLED): read only so that it replaces what was
  // stored under its UID, never stored or shown itself.
  bool cancelled = false;
  bool operator==(const IcsEvent&) const = default;
};

// What a text holds: whether it is a calendar at all (a BEGIN:VCALENDAR line,
// in any case, with blanks and a byte order mark around it), whether it is
// whole (an END:VCALENDAR line, likewise, came after it; a text cut short
// lacks it), and the events whose END:VEVENT came, in the order of the text.
struct IcsText {
  bool calendar = false;
  bool whole = false;
  std::vector<IcsEvent> events;
};
IcsText read_ics(std::string_view content);

// A raw DTSTART or DTEND value to the stored text: YYYY-MM-DD for 8 to 14
// bytes, YYYY-MM-DDTHH:MM:SS (plus "Z" when the value ends with "Z" or "z") from 15
// bytes on, taken from the fixed positions of the basic form without further
// checks; nullopt when empty, shorter than 8 bytes after trimming, or cut
// inside a multi-byte character.
std::optional<std::string> ics_value_to_text(std::string_view raw);

// A raw DTSTART or DTEND value to a count of seconds where every year has 365
// days and every month 30 (exact within one month only); nullopt for a value
// shorter than 15 bytes after trimming, a field that is not a signed decimal
// number, or a cut inside a multi-byte character.
std::optional<int64_t> ics_value_to_seconds(std::string_view raw);

// A raw DURATION value to seconds: "P", then weeks (W) and days (D), then
// after "T" hours (H), minutes (M) and seconds (S), summed, a leading "+"
// allowed; a number before any other letter is dropped. 0 for a negative
// duration, any other form, a letter without a number, and numbers beyond 64 bits.
int64_t ics_duration_seconds(std::string_view raw);

// The import's time stamp: the instant in UTC in RFC 3339 form with the offset
// written "+00:00" and 0, 3, 6 or 9 fraction digits, as many as the instant needs.
std::string sync_stamp(std::chrono::system_clock::time_point now);

}  // namespace hw::capture
