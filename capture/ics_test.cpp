// The iCalendar import: unfolding, the property lines, dates, durations.
#include "capture/ics.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "model/json.h"
#include "text/line_folds.h"
#include "text/utf8.h"
#include "tests/test_support.h"

namespace hw::capture {
namespace {

// Imports `content` into a new source through the dispatcher and answers the
// stored events as uid|summary|start|end|duration|location|description, one per line.
// A text without a VCALENDAR line is put inside one.
std::string read(std::string content) {
  if (content.find("VCALENDAR") == std::string::npos) content = "BEGIN:VCALENDAR\n" + content + "\nEND:VCALENDAR\n";
  static test::App app;
  static int sources = 0;
  const std::string id = std::to_string(++sources);
  app.ok_call("create_calendar_source", R"({"source":{"name":"s","source_type":"file"}})");
  std::string args = "{\"sourceId\":" + id + ",\"content\":";
  append_json_string(args, content);
  const auto reply = app.call("import_ics_file", args + "}");
  if (!reply.ok) return "error: " + reply.text;
  Statement stmt = app.db().prepare(
      "SELECT uid, summary, start_time, end_time, duration, location, description FROM calendar_events "
      "WHERE source_id = ?1 ORDER BY id");
  stmt.bind_all(static_cast<int64_t>(sources));
  std::string out;
  int count = 0;
  while (stmt.step()) {
    for (int i = 0; i < 7; ++i) {
      const unsigned char* value = sqlite3_column_text(stmt.handle(), i);
      out += (i ? "|" : "") + std::string(value ? reinterpret_cast<const char*>(value) : "null");
    }
    out += "\n";
    ++count;
  }
  EXPECT_EQ(reply.text, std::to_string(count));
  return out;
}

// Lines joined with CR LF.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// One event with these property lines, lines ending in LF.
std::string event(const std::vector<std::string>& lines) {
  std::string out = "BEGIN:VCALENDAR\nBEGIN:VEVENT\n";
  for (const auto& l : lines) out += l + "\n";
  return out + "END:VEVENT\nEND:VCALENDAR\n";
}

const std::vector<std::string> kBerlin = {
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "BEGIN:VEVENT",
    "UID:berlin-1",
    "SUMMARY:a\\, b",
    "DTSTART;TZID=Europe/Berlin:20240315T093000",
    "DTEND;TZID=Europe/Berlin:20240315T103000",
    "LOCATION:Room 1",
    "DESCRIPTION:first",
    "  part",
    "END:VEVENT",
    "END:VCALENDAR",
};
// Berlin keeps winter time (UTC+1) until the end of March.
const std::string kBerlinRead = "berlin-1|a, b|2024-03-15T08:30:00Z|2024-03-15T09:30:00Z|3600|Room 1|first part\n";

std::string joined_lf(std::vector<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(IcsReader, EdgeCases) {
  std::vector<std::string> tab = kBerlin;
  tab[9] = "\t part";
  const struct {
    const char* what;
    std::string content;
    std::string expected;
  } cases[] = {
      // Line ends and unfolding.
      {"CR LF", crlf(kBerlin), kBerlinRead},
      {"LF alone", joined_lf(kBerlin), kBerlinRead},
      {"a continuation loses its first blank or tab only", joined_lf(tab), kBerlinRead},
      {"a tab continues a line; several carriage returns go",
       "BEGIN:VEVENT\r\r\nSUMM\r\n\tARY:x\r\r\nEND:VEV\n ENT\n", "null|x|null|null|0|null|null\n"},
      {"a word folded in two joins up", event({"SUMMARY:that", "  continues here"}),
       "null|that continues here|null|null|0|null|null\n"},
      {"a continuation before any line starts the text", " BEGIN:VEVENT\nUID:u\nEND:VEVENT\nBEGIN:VCALENDAR\nEND:VCALENDAR",
       "u|null|null|null|0|null|null\n"},
      {"an empty line ends the line before a continuation", "BEGIN:VEVENT\nSUMMARY:x\n\n y\nEND:VEVENT\n",
       "null|x|null|null|0|null|null\n"},
      {"the last line needs no line end", "BEGIN:VEVENT\nUID:u\nEND:VEVENT", "u|null|null|null|0|null|null\n"},

      // Dates as the basic form's positions give them.
      {"date value", event({"DTSTART;VALUE=DATE:20240315"}), "null|null|2024-03-15|null|0|null|null\n"},
      {"UTC time keeps its Z", event({"DTSTART:20240315T093000Z"}), "null|null|2024-03-15T09:30:00Z|null|0|null|null\n"},
      {"blanks around a value are trimmed", event({"DTSTART: 20240315T093000Z "}),
       "null|null|2024-03-15T09:30:00Z|null|0|null|null\n"},
      {"an extended date is garbled, not refused", event({"DTSTART:2024-03-15"}), "null|null|2024--0-3-|null|0|null|null\n"},
      {"a 4-character start is NULL", event({"DTSTART:2024"}), "null|null|null|null|0|null|null\n"},
      {"a quoted parameter value may hold colons and semicolons",
       event({R"(DTSTART;TZID="a:b;c":20240304T090000)", R"(DTEND;X="1:2";TZID="d":20240304T100000)",
              R"(DURATION;X=":":PT30M)"}),
       "null|null|2024-03-04T09:00:00|2024-03-04T10:00:00|1800|null|null\n"},
      {"a quote that never closes quotes nothing", event({R"(DTSTART;X="a:20240304T090000)"}),
       "null|null|2024-03-04T09:00:00|null|0|null|null\n"},
      {"a line whose only colon is quoted changes nothing", event({"DTSTART:20240315", R"(DTSTART;X="a:b")"}),
       "null|null|2024-03-15|null|0|null|null\n"},
      {"a DTSTART line without a colon changes nothing", event({"DTSTART:20240315", "DTSTART;VALUE=DATE"}),
       "null|null|2024-03-15|null|0|null|null\n"},

      // Durations.
      {"UTC start and end", event({"DTSTART:20240315T090000Z", "DTEND:20240315T103000Z"}),
       "null|null|2024-03-15T09:00:00Z|2024-03-15T10:30:00Z|5400|null|null\n"},
      {"end before start", event({"DTSTART:20240315T103000Z", "DTEND:20240315T090000Z"}),
       "null|null|2024-03-15T10:30:00Z|2024-03-15T09:00:00Z|0|null|null\n"},
      {"DURATION wins over start and end", event({"DTSTART:20240315T090000Z", "DTEND:20240315T100000Z", "DURATION:PT1H30M"}),
       "null|null|2024-03-15T09:00:00Z|2024-03-15T10:00:00Z|5400|null|null\n"},
      {"DURATION without DTEND leaves the end NULL", event({"DTSTART:20240315T090000Z", "DURATION:PT1H30M"}),
       "null|null|2024-03-15T09:00:00Z|null|5400|null|null\n"},
      {"P1D", event({"DTSTART:20240315T090000Z", "DURATION:P1D"}),
       "null|null|2024-03-15T09:00:00Z|null|86400|null|null\n"},
      {"a lower-case z is UTC", event({"DTSTART:20261217T130000z", "DTEND:20261217T140000z"}),
       "null|null|2026-12-17T13:00:00Z|2026-12-17T14:00:00Z|3600|null|null\n"},
      {"PT15", event({"DURATION:PT15"}), "null|null|null|null|0|null|null\n"},
      {"all-day event", event({"DTSTART;VALUE=DATE:20240315", "DTEND;VALUE=DATE:20240316"}),
       "null|null|2024-03-15|2024-03-16|0|null|null\n"},
      {"31 January to 1 February counts months as 30 days", event({"DTSTART:20240131T230000", "DTEND:20240201T010000"}),
       "null|null|2024-01-31T23:00:00|2024-02-01T01:00:00|0|null|null\n"},

      // Names as they stand.
      {"names with parameters",
       event({"SUMMARY;LANGUAGE=en-US:Outlook team sync", "UID;X-A=1:x",
              R"(LOCATION;ALTREP="http://a.example/r:1":Room 2)", "DESCRIPTION;LANGUAGE=en:d"}),
       "x|Outlook team sync|null|null|0|Room 2|d\n"},
      {"a longer name is another property", event({"SUMMARYX:a", "UIDS:b", "LOCATION-X;A=b:c", "SUMMARY;LANGUAGE=en"}),
       "null|null|null|null|0|null|null\n"},
      {"lower-case names are not read", event({"summary:x", "uid:y", "dtstart:20240315"}),
       "null|null|null|null|0|null|null\n"},
      {"BEGIN:VEVENT with a trailing blank is not read", "BEGIN:VEVENT \nUID:a\nEND:VEVENT\n", ""},
      {"a later line replaces the earlier value", event({"UID:a", "UID:b", "LOCATION:x", "LOCATION:"}),
       "b|null|null|null|0|null|null\n"},
      {"text escapes are decoded from the left", event({"SUMMARY:Lunch\\, team", "LOCATION:c\\;d\\Ne\\x",
                                                       "DESCRIPTION:e\\nf\\,g\\;h\\\\,i\\\\n\\"}),
       "null|Lunch, team|null|null|0|c;d\ne\\x|e\nf,g;h\\,i\\n\\\n"},

      // Events as a whole.
      {"an event cut off is dropped, the ones before stay",
       "BEGIN:VEVENT\nUID:1\nEND:VEVENT\nBEGIN:VEVENT\nUID:2\nEND:VEV", "1|null|null|null|0|null|null\n"},
      {"a second BEGIN:VEVENT starts over", "BEGIN:VEVENT\nUID:1\nSUMMARY:s\nBEGIN:VEVENT\nUID:2\nEND:VEVENT\n",
       "2|null|null|null|0|null|null\n"},
      {"lines outside an event are ignored", "UID:0\nBEGIN:VEVENT\nEND:VEVENT\nSUMMARY:later\nEND:VEVENT\n",
       "null|null|null|null|0|null|null\n"},
      {"no event at all", "BEGIN:VCALENDAR\nhello\nEND:VCALENDAR", ""},

      // Open points.
      {"a cut inside a multi-byte character makes the value unreadable",
       event({"DTSTART:202\xC3\xA9" "0315T093000", "DTEND:20240315T103000", "SUMMARY:caf\xC3\xA9"}),
       "null|caf\xC3\xA9|null|2024-03-15T10:30:00|0|null|null\n"},
      {"a date with a cut inside a character is unreadable", event({"DTSTART:20240\xC3\xA9" "15"}),
       "null|null|null|null|0|null|null\n"},
      {"a multi-byte character between the cuts is kept", event({"DTSTART:2024\xC3\xA9" "15"}),
       "null|null|2024-\xC3\xA9-15|null|0|null|null\n"},
      {"an alarm's lines never replace the event's",
       event({"UID:main", "DESCRIPTION:meeting", "DTSTART:20240315T090000Z", "DTEND:20240315T100000Z",
              "BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:Reminder", "DURATION:PT15M", "SUMMARY:alarm",
              "UID:alarm", "END:VALARM", "SUMMARY:after"}),
       "main|after|2024-03-15T09:00:00Z|2024-03-15T10:00:00Z|3600|null|meeting\n"},
      {"nested components nest; END:VEVENT still ends an unfinished one",
       event({"UID:u", "BEGIN:VALARM", "BEGIN:X", "END:X", "SUMMARY:in", "END:VALARM", "LOCATION:l", "BEGIN:VALARM",
              "SUMMARY:open"}),
       "u|null|null|null|0|l|null\n"},
      {"a PT number of 25 digits makes the duration 0",
       event({"DTSTART:20240315T090000Z", "DTEND:20240315T100000Z", "DURATION:PT1000000000000000000000000S"}),
       "null|null|2024-03-15T09:00:00Z|2024-03-15T10:00:00Z|0|null|null\n"},
      {"a duration of exactly 100 years is kept", event({"DURATION:PT876600H"}), "null|null|null|null|3155760000|null|null\n"},
      {"a second more makes it 0", event({"DURATION:PT876600H1S"}), "null|null|null|null|0|null|null\n"},
      {"so does a start and an end 200 years apart",
       event({"DTSTART:18240315T090000Z", "DTEND:20240315T100000Z"}),
       "null|null|1824-03-15T09:00:00Z|2024-03-15T10:00:00Z|0|null|null\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.content), c.expected) << c.what;
}

// Writers fold lines at 75 octets, inside a character too. The bytes reach the
// reader as the program repairs them (rejoin_folded_characters, then
// valid_utf8), and the character is whole again after unfolding.
TEST(IcsReader, ACharacterSplitByAFoldIsWholeAgain) {
  const struct {
    const char* what;
    std::string summary_lines;  // the SUMMARY property as written, folded
    std::string summary;
  } cases[] = {
      {"two bytes, CR LF and a blank", "SUMMARY:\xC3\r\n \xB6" "ffentlich sch\xC3\xB6n", "\xC3\xB6" "ffentlich sch\xC3\xB6n"},
      {"two bytes, LF and a tab", "SUMMARY:Gr\xC3\n\t\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},
      {"three bytes after the first", "SUMMARY:\xE2\r\n \x82\xAC 5", "\xE2\x82\xAC 5"},
      {"three bytes after the second", "SUMMARY:\xE4\xBC\r\n \x9A\xE8\xAD\xB0", "\xE4\xBC\x9A\xE8\xAD\xB0"},
      {"four bytes after the first", "SUMMARY:\xF0\r\n \x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"four bytes after the second", "SUMMARY:\xF0\x9F\r\n \x98\x80", "\xF0\x9F\x98\x80"},
      {"four bytes after the third", "SUMMARY:\xF0\x9F\x98\r\n \x80!", "\xF0\x9F\x98\x80!"},
      {"a fold between whole characters stays a fold", "SUMMARY:\xC3\xB6\r\n \xC3\xB6", "\xC3\xB6\xC3\xB6"},
      // Bytes that no fold explains are still repaired.
      {"a broken character without a fold", "SUMMARY:a\xC3 b", "a\xEF\xBF\xBD b"},
      {"a line break without a blank ends the line", "SUMMARY:a\xC3\r\nX-\xB6:1", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const std::string bytes = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:f\r\n" + c.summary_lines + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    EXPECT_EQ(read(valid_utf8(rejoin_folded_characters(bytes))), "f|" + c.summary + "|null|null|0|null|null\n") << c.what;
    // The reader alone, given the bytes, unfolds them the same way.
    const IcsText text = read_ics(bytes);
    ASSERT_EQ(text.events.size(), 1u) << c.what;
    if (c.summary.find("\xEF\xBF\xBD") == std::string::npos) {
      EXPECT_EQ(text.events[0].summary, c.summary) << c.what;
    }
  }
}

// A day or a week on a date counts calendar days: the event ends on a later
// date, not after so many hours (New York's clocks go forward on 2027-03-14,
// a day of 23 hours there). A duration with a time part stays seconds.
TEST(IcsReader, DaysAndWeeksOnADateEndOnALaterDate) {
  const struct {
    std::vector<std::string> lines;
    std::string expected;  // start|end|duration
  } cases[] = {
      {{"DTSTART;VALUE=DATE:20270314", "DURATION:P1D"}, "2027-03-14|2027-03-15|0"},
      {{"DTSTART;VALUE=DATE:20270314", "DURATION:P1W"}, "2027-03-14|2027-03-21|0"},
      {{"DTSTART;VALUE=DATE:20271106", "DURATION:P2D"}, "2027-11-06|2027-11-08|0"},
      {{"DTSTART;VALUE=DATE:20271231", "DURATION:+P1W1D"}, "2027-12-31|2028-01-08|0"},
      {{"DTSTART;VALUE=DATE:20280228", "DURATION:P1D"}, "2028-02-28|2028-02-29|0"},
      {{"DTSTART;VALUE=DATE:20270314", "DURATION:P1DT2H"}, "2027-03-14|null|93600"},
      {{"DTSTART;VALUE=DATE:20270314", "DURATION:P0D"}, "2027-03-14|null|0"},
      {{"DTSTART:20270314T090000Z", "DURATION:P1D"}, "2027-03-14T09:00:00Z|null|86400"},
      {{"DTSTART;VALUE=DATE:20270314", "DTEND;VALUE=DATE:20270316", "DURATION:P1D"}, "2027-03-14|2027-03-16|86400"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.lines;
    lines.insert(lines.begin(), "UID:d");
    const std::string row = read(event(lines));
    // uid|summary|start|end|duration|location|description
    const auto field = [&](int n) {
      std::size_t at = 0;
      for (int i = 0; i < n; ++i) at = row.find('|', at) + 1;
      return row.substr(at, row.find_first_of("|\n", at) - at);
    };
    EXPECT_EQ(field(2) + "|" + field(3) + "|" + field(4), c.expected) << c.lines.back();
  }
}

// Times with a time-zone identifier: the instant the zone names, in UTC,
// whatever zone the program itself runs in; an identifier the zone database
// does not know leaves the local clock time as it is written.
TEST(IcsReader, ZonedTimesAreTheInstantsTheirZoneNames) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;  // start|end|duration
  } cases[] = {
      // Identifiers the database knows.
      {"IANA name, winter", {"DTSTART;TZID=America/New_York:20261216T090000", "DTEND;TZID=America/New_York:20261216T100000"},
       "2026-12-16T14:00:00Z|2026-12-16T15:00:00Z|3600"},
      {"IANA name, summer", {"DTSTART;TZID=Europe/Berlin:20260715T093000"}, "2026-07-15T07:30:00Z|null|0"},
      {"an IANA alias", {"DTSTART;TZID=US/Eastern:20261216T090000"}, "2026-12-16T14:00:00Z|null|0"},
      {"quoted, among other parameters", {R"(DTSTART;VALUE=DATE-TIME;TZID="Asia/Kolkata";X-A="b:c":20261216T090000)"},
       "2026-12-16T03:30:00Z|null|0"},
      {"the parameter's name in any case", {"DTSTART;tzid=Asia/Tokyo:20261216T090000"}, "2026-12-16T00:00:00Z|null|0"},
      {"Windows name, quoted", {R"(DTSTART;TZID="Eastern Standard Time":20261216T090000)"},
       "2026-12-16T14:00:00Z|null|0"},
      {"Windows name, plain", {"DTSTART;TZID=W. Europe Standard Time:20260715T093000"}, "2026-07-15T07:30:00Z|null|0"},
      {"a registry prefix before the IANA name",
       {"DTSTART;TZID=/mozilla.org/20050126_1/America/New_York:20261216T090000"}, "2026-12-16T14:00:00Z|null|0"},
      {"a bare \"/\" before the IANA name", {"DTSTART;TZID=/Europe/Berlin:20261216T090000"}, "2026-12-16T08:00:00Z|null|0"},
      {"the local day moves with the instant",
       {"DTSTART;TZID=Pacific/Auckland:20260201T100000", "DTEND;TZID=Pacific/Auckland:20260201T140000"},
       "2026-01-31T21:00:00Z|2026-02-01T01:00:00Z|14400"},

      // Identifiers it does not know: read as today, a local clock time.
      {"unknown name", {"DTSTART;TZID=Mars/Olympus_Mons:20261216T090000", "DTEND;TZID=Mars/Olympus_Mons:20261216T100000"},
       "2026-12-16T09:00:00|2026-12-16T10:00:00|3600"},
      {"a writer's own zone name", {R"(DTSTART;TZID="Customized Time Zone":20261216T090000)"},
       "2026-12-16T09:00:00|null|0"},
      {"ICU's unknown zone", {"DTSTART;TZID=Etc/Unknown:20261216T090000"}, "2026-12-16T09:00:00|null|0"},
      {"a custom offset is no zone of the database", {R"(DTSTART;TZID="GMT+05:00":20261216T090000)"},
       "2026-12-16T09:00:00|null|0"},
      {"an empty identifier", {"DTSTART;TZID=:20261216T090000"}, "2026-12-16T09:00:00|null|0"},
      {"a registry path without its leading \"/\"", {"DTSTART;TZID=mozilla.org/20050126_1/America/New_York:20261216T090000"},
       "2026-12-16T09:00:00|null|0"},
      {"a prefix whose tails name no zone", {"DTSTART;TZID=/example.com/Eastern:20261216T090000"},
       "2026-12-16T09:00:00|null|0"},
      {"TZID as the value of another parameter", {R"(DTSTART;X-NOTE="TZID=Europe/Berlin":20261216T090000)"},
       "2026-12-16T09:00:00|null|0"},

      // Start and end alike, and the duration from the instants.
      {"an end in another zone", {"DTSTART;TZID=America/New_York:20261216T090000", "DTEND;TZID=Europe/London:20261216T153000"},
       "2026-12-16T14:00:00Z|2026-12-16T15:30:00Z|5400"},
      {"a zoned start and a UTC end", {"DTSTART;TZID=Europe/Berlin:20261216T090000", "DTEND:20261216T090000Z"},
       "2026-12-16T08:00:00Z|2026-12-16T09:00:00Z|3600"},
      {"an end before the start in instants", {"DTSTART;TZID=Europe/Berlin:20261216T090000", "DTEND;TZID=America/New_York:20261216T020000"},
       "2026-12-16T08:00:00Z|2026-12-16T07:00:00Z|0"},
      {"two UTC times across the end of a month", {"DTSTART:20240131T230000Z", "DTEND:20240201T010000Z"},
       "2024-01-31T23:00:00Z|2024-02-01T01:00:00Z|7200"},
      {"DURATION counts, DTEND absent", {"DTSTART;TZID=America/New_York:20261216T090000", "DURATION:PT1H30M"},
       "2026-12-16T14:00:00Z|null|5400"},
      {"a zoned start and a floating end: the end as written, the rough count",
       {"DTSTART;TZID=America/New_York:20261216T090000", "DTEND:20261216T100000"},
       "2026-12-16T14:00:00Z|2026-12-16T10:00:00|3600"},
      {"a later DTSTART without TZID drops the zone",
       {"DTSTART;TZID=America/New_York:20261216T090000", "DTSTART:20261216T090000"}, "2026-12-16T09:00:00|null|0"},

      // Values the zone does not change.
      {"a date stays a date", {"DTSTART;VALUE=DATE;TZID=America/New_York:20261216", "DTEND;VALUE=DATE;TZID=America/New_York:20261217"},
       "2026-12-16|2026-12-17|0"},
      {"a UTC time stays that time", {"DTSTART;TZID=America/New_York:20261216T090000Z"}, "2026-12-16T09:00:00Z|null|0"},
      {"a day the month does not have", {"DTSTART;TZID=America/New_York:20260230T090000"}, "2026-02-30T09:00:00|null|0"},
      {"a value with more than the basic form", {"DTSTART;TZID=America/New_York:20261216T090000+0100"},
       "2026-12-16T09:00:00|null|0"},
      {"an instant past the year 9999", {"DTSTART;TZID=America/Los_Angeles:99991231T230000"},
       "9999-12-31T23:00:00|null|0"},

      // Clock times a change of summer time skips or repeats: the offset before the change.
      {"a skipped time counts with the offset before the change", {"DTSTART;TZID=America/New_York:20260308T023000"},
       "2026-03-08T07:30:00Z|null|0"},
      {"a repeated time is the first one", {"DTSTART;TZID=America/New_York:20261101T013000"},
       "2026-11-01T05:30:00Z|null|0"},
  };
  for (const char* zone : {"UTC", "Europe/Berlin", "Pacific/Auckland"}) {
    test::ScopedTimeZone in(zone);
    for (const auto& c : cases) {
      EXPECT_EQ(read(event(c.lines)), "null|null|" + c.expected + "|null|null\n") << zone << ": " << c.what;
    }
  }
}

TEST(IcsReader, DurationSums) {
  const struct {
    const char* raw;
    int64_t seconds;
  } cases[] = {
      {"PT1H30M", 5400}, {"PT45S", 45}, {"PT15", 0}, {"PTM", 0}, {"PT", 0}, {"P", 0}, {"1", 0}, {"P1D", 86400},
      {"P2W", 1209600}, {"P1DT2H", 93600}, {"+P1D", 86400}, {" P1D ", 86400}, {"P1DT", 86400}, {"P1H", 0},
      {"PT1D", 0}, {"PT1HT2M", 0}, {"p1d", 0},
      {"-PT1H", 0}, {"-P1D", 0}, {"PT1H1X2M", 3720}, {"PT1HM", 0}, {"PT2H2H", 14400}, {"PT0009M", 540},
      {"PT1\xC3\xA9" "2S", 2},  // a character outside ASCII ends a number like any letter
      {"PT9223372036854775807S", INT64_MAX},
      {"PT9223372036854775808S", 0},  // the number itself is beyond 64 bits
      {"PT00000000000000000000001S", 1},
      {"PT2562047788015215H", 2562047788015215 * 3600},
      {"PT2562047788015216H", 0},        // the product leaves the range
      {"PT2562047788015215H3600S", 0},   // the sum leaves the range
  };
  for (const auto& c : cases) EXPECT_EQ(ics_duration_seconds(c.raw), c.seconds) << c.raw;
}

TEST(IcsReader, ValueToSecondsReadsSignedFieldsByPosition) {
  EXPECT_EQ(ics_value_to_seconds("20240315T093000Z"), ((2024 * 365 + 3 * 30 + 15) * 86400LL) + 9 * 3600 + 30 * 60);
  EXPECT_EQ(ics_value_to_seconds("+024-3-5T-1+2-3"), ((24 * 365 - 3 * 30 - 5) * 86400LL) - 3600 + 120 - 3);
  EXPECT_EQ(ics_value_to_seconds("20240315"), std::nullopt);         // a date never reads
  EXPECT_EQ(ics_value_to_seconds("2024031 T093000"), std::nullopt);   // a blank inside a field
  EXPECT_EQ(ics_value_to_seconds("2024-3-15T09300"), std::nullopt);  // "-3" and "-1" read, "T0" does not
  EXPECT_EQ(ics_value_to_seconds("20240315T0930+1"), ((2024 * 365 + 3 * 30 + 15) * 86400LL) + 9 * 3600 + 30 * 60 + 1);
  EXPECT_EQ(ics_value_to_seconds("20240315T09300+"), std::nullopt);  // a sign after the digits
  EXPECT_EQ(ics_value_to_text(""), std::nullopt);
  EXPECT_EQ(ics_value_to_text("  \t"), std::nullopt);
  EXPECT_EQ(ics_value_to_text("20240315T0930"), "2024-03-15");
  EXPECT_EQ(ics_value_to_text("20240315T093000+0100"), "2024-03-15T09:30:00");
  EXPECT_EQ(ics_value_to_text("\xE3\x80\x80" "20240315T093000Z\xC2\xA0"), "2024-03-15T09:30:00Z");  // Unicode blanks
}

TEST(IcsReader, SyncStampHasTheFewestFractionDigitsThatShowTheInstant) {
  using namespace std::chrono;
  const auto at = [](int64_t ns) { return system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(ns))); };
  const int64_t base = 1710495000LL * 1'000'000'000;  // 2024-03-15T09:30:00Z
  EXPECT_EQ(sync_stamp(at(base)), "2024-03-15T09:30:00+00:00");
  EXPECT_EQ(sync_stamp(at(base + 100'000'000)), "2024-03-15T09:30:00.100+00:00");
  EXPECT_EQ(sync_stamp(at(base + 123'456'000)), "2024-03-15T09:30:00.123456+00:00");
  EXPECT_EQ(sync_stamp(at(base + 123'456'789)), "2024-03-15T09:30:00.123456789+00:00");
  EXPECT_EQ(sync_stamp(at(base + 5)), "2024-03-15T09:30:00.000000005+00:00");
  EXPECT_EQ(sync_stamp(at(0)), "1970-01-01T00:00:00+00:00");
}

}  // namespace
}  // namespace hw::capture
