// The one way imported time entries are stored: the project found by name or
// created, then the entry inserted. Shared by import_entries (rows sent by a
// caller) and the CSV import (rows read from a chosen file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/command.h"
#include "model/records.h"
#include "sqlite/database.h"

namespace hw::exchange {

// Inserts entries through statements prepared once; the caller holds the
// transaction.
class EntryInserter {
 public:
  explicit EntryInserter(Database& db);

  // Stores one entry in the project named `project` (exact, case-sensitive,
  // archived ones too), creating that project when none has the name.
  void insert(std::string_view project, std::string_view description, std::string_view start, OptText end,
              int64_t duration, int64_t billable);

 private:
  Database& db_;
  Statement find_project_;
  Statement insert_project_;
  Statement insert_entry_;
  Project new_project_;
  TimeEntry entry_;
};

// The panel's view of a CSV file chosen in an open dialog, read in `format`
// ("toggl", "clockify", "harvest", "generic"): {"rows": its first six
// records, each by its first 64 cells (long cells clipped), "columns": the
// number of cells of its header, "date_order": the order the format's date
// column decides ("DD/MM/YYYY", "MM/DD/YYYY") or null}. Refuses a file that
// cannot be read, is not text, holds a quoted cell never closed or whose
// header is not the format's, as the import refuses it. Forgets the dates
// kept by keep_csv_dates.
Answer preview_csv_file(CommandContext& ctx, const std::string& path, const std::string& format);

// The date cells of the chosen file that only the page's date reader reads,
// a part at a time: {"cells": the distinct such cells of the next records
// (at most 50,000, or 8 MiB of them; none longer than 200 bytes, which reads
// as today), "at" and "line": where the next part
// begins (its byte and line; "at" null after the last part)}. The first part
// is asked for with `at` 0 and `line` 1.
Answer csv_date_cells(CommandContext& ctx, const std::string& path, const std::string& format, int64_t at,
                      int64_t line);

// Keeps the page's reading of date cells of the chosen file ({cell: its local
// date, YYYY-MM-DD}) for the import of that file, added to what was kept for
// it before; a cell left out is read as today. Refuses them all, keeping
// none, when a date holds a NUL byte.
Answer keep_csv_dates(CommandContext& ctx, const std::string& path, const Json& dates);

// Imports every data record of the chosen CSV file in `format` as a time
// entry, all or nothing; answers the number inserted. `dateOrder` is the order
// in use, `today` the page's local date and `now` its current instant (the
// start of a Generic row without one), `dates` more of the page's reading of
// date cells (by cell), beside those kept for the file by keep_csv_dates,
// which the import takes. Refuses a file that is not text, a header that is
// not the format's, a quoted cell never closed, and a record whose start is
// no time on a day that exists or whose duration cell reads as no duration
// (or, in Generic, that gives neither), naming the line where it begins.
Answer import_csv_file(CommandContext& ctx, const std::string& path, const std::string& format,
                       const std::string& dateOrder, const std::string& today, const std::string& now,
                       const std::optional<Json>& dates);

}  // namespace hw::exchange
