// local_date(time): the calendar day of a stored time, as the user lives it.
//
// Registered on every connection that Database::open makes. A time written
// with a zone ("Z", "+05:30") names an instant: its date in the program's time
// zone (TZ, as localtime_r reads it). A time without a zone is a wall-clock
// reading: the date it is written with, exactly as SQLite's date() gives it
// ("2024-03-11T09:00:00" is the 11th everywhere). A text that date() cannot
// read gives NULL, as date() does; numbers and 'now' answer what date() does.
// Times are read by the one reader of stored times (sqlite/stored_time.h).
// Under a zone whose offset is always zero, local_date(x) is date(x).
//
// It runs on every row of a range scan, so it allocates nothing per row and
// asks the C library for the zone's offset once per offset period: the periods
// found are kept per thread.
#pragma once

#include <cstdint>

struct sqlite3;

namespace hw {

// The seconds [from, to] since the epoch around an instant during which the
// program's zone keeps one offset (`offset` seconds east of UTC), as
// local_date() finds them: a local time of day inside the period is the
// instant plus the offset. The period found may end before the zone's next
// change does (it is looked for up to about a year either way).
struct ZonePeriod {
  int64_t from = 0, to = 0;
  int64_t offset = 0;
};
ZonePeriod local_zone_period(int64_t seconds);

// The offset (seconds east of UTC) the program's zone keeps at an instant
// (seconds since the epoch), from the periods found so far.
int64_t local_offset(int64_t seconds);

// Adds local_date(x) to the connection; answers SQLite's result code.
int register_local_date(sqlite3* db);

// Forgets the zone periods found so far. Only a process that changes its TZ
// while running needs it (tests do), after setenv("TZ", ...) and tzset().
void forget_local_zone_periods();

}  // namespace hw
