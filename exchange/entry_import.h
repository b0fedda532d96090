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
// ("toggl", "clockify", "harvest", "generic"): {"rows": the first six rows
// (long cells clipped), "date_order": the order the format's date column
// decides ("DD/MM/YYYY", "MM/DD/YYYY") or null, "other_dates": the distinct
// non-empty cells of that column that only the page's date reader reads, in
// file order}. Refuses a file that cannot be read or is not text.
Answer preview_csv_file(CommandContext& ctx, const std::string& path, const std::string& format);

// Imports every data row of the chosen CSV file in `format` as a time entry,
// all or nothing; answers the number inserted. `dateOrder` is the order in
// use, `today` the page's local date and `now` its current instant (the
// start of a Generic row without one), `dates` the page's reading of the
// cells preview_csv_file listed as other dates (a cell it leaves out is read
// as today). Refuses a file that is not text, a header that is not the
// format's, and a row whose start is no time on a day that exists, naming its
// line in the file.
Answer import_csv_file(CommandContext& ctx, const std::string& path, const std::string& format,
                       const std::string& dateOrder, const std::string& today, const std::string& now,
                       const std::optional<Json>& dates);

}  // namespace hw::exchange
