// What hangs on a client, a project, a task, a time entry, an invoice, a tag
// and a calendar source, and how each goes when what it names is deleted. One
// table drives every cascading delete and the dependents counts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqlite/database.h"

namespace hw {

enum class OnDelete {
  Delete,  // the row goes too
  Unlink,  // the row stays, its column set to NULL
};

struct Dependent {
  std::string_view table;
  std::string_view column;  // the column that names the parent row
  OnDelete action;
  std::span<const Dependent> dependents = {};  // what names these rows in turn, handled before them
  bool counted = false;          // one of get_project_dependents' counts, in table order
  bool goes_with_task = false;   // rows whose task_id names a deleted task go with it
  std::string_view unlink_set = {};  // what an Unlink sets in place of "<column> = NULL"
};

// What names a time entry. Invoice lines made from it stay on their invoices
// with the link cleared, so an invoice that was sent keeps every line.
inline constexpr Dependent kEntryDependents[] = {
    {"invoice_items", "time_entry_id", OnDelete::Unlink},
    {"entry_tags", "entry_id", OnDelete::Delete},
};

// What names a project, in deleting order (every row before the tasks it may
// name). Favorites that name a deleted task keep their row without it (the
// schema sets task_id to NULL); a time entry that names it makes the database
// refuse the task's delete.
inline constexpr Dependent kProjectDependents[] = {
    {"time_entries", "project_id", OnDelete::Delete, kEntryDependents, true},
    {"favorites", "project_id", OnDelete::Delete, {}, true},
    {"expenses", "project_id", OnDelete::Delete, {}, true},
    {"recurring_entries", "project_id", OnDelete::Delete, {}, true, true},
    {"timeline_events", "project_id", OnDelete::Delete, {}, true},
    {"entry_templates", "project_id", OnDelete::Delete, {}, false, true},
    {"timesheet_rows", "project_id", OnDelete::Delete, {}, false, true},
    {"tasks", "project_id", OnDelete::Delete, {}, true},
    {"tracked_apps", "project_id", OnDelete::Delete, {}, true},
};

// What names an invoice: its payments and lines go with it; the expenses it
// billed stay, to be billed again.
inline constexpr Dependent kInvoiceDependents[] = {
    {"invoice_payments", "invoice_id", OnDelete::Delete},
    {"invoice_items", "invoice_id", OnDelete::Delete},
    {"expenses", "invoice_id", OnDelete::Unlink, {}, false, false, "invoice_id = NULL, invoiced = 0"},
};
// What names a client besides its projects (which go through the project
// cascade first, their expenses with them): the expenses that still name it
// belong to a project of another client (or of none) and stay, naming their
// project's client; its invoices go whole.
inline constexpr Dependent kClientDependents[] = {
    {"expenses", "client_id", OnDelete::Unlink, {}, false, false,
     "client_id = (SELECT p.client_id FROM projects p WHERE p.id = expenses.project_id)"},
    {"invoices", "client_id", OnDelete::Delete, kInvoiceDependents},
    {"recurring_invoices", "client_id", OnDelete::Delete},
};

// What names a tag: its links to time entries.
inline constexpr Dependent kTagDependents[] = {
    {"entry_tags", "tag_id", OnDelete::Delete},
};

// What names a calendar source: its events.
inline constexpr Dependent kCalendarSourceDependents[] = {
    {"calendar_events", "source_id", OnDelete::Delete},
};

// The statements of a cascade, each with the one parameter ?1 (the parent's
// id), in running order: for each dependent, what names its rows, then its rows.
std::vector<std::string> cascade_statements(std::span<const Dependent> dependents);

// Deletes the row `id` of `table` after its dependents (kInvoiceDependents for
// an invoice, kTagDependents for a tag, kCalendarSourceDependents for a
// calendar source). Inside the caller's transaction; the first failing
// statement throws.
void delete_cascade(Database& db, std::string_view table, std::span<const Dependent> dependents, int64_t id);

// Deletes the project, everything that names it and what names that in turn.
// Runs inside the caller's transaction; the first failing statement throws.
void delete_project_cascade(Database& db, int64_t project_id);

// Deletes the client: each of its projects by the project cascade, then its
// own dependents, then the client. Inside the caller's transaction.
void delete_client_cascade(Database& db, int64_t client_id);

// Deletes the task with the rows that go with it. Inside the caller's transaction.
void delete_task_cascade(Database& db, int64_t task_id);

// The counted tables with the number of the project's rows in each, in table order.
std::vector<std::pair<std::string_view, int64_t>> project_dependent_counts(Database& db, int64_t project_id);

// Deletes time entries one id at a time, with what names each one; the
// statements are prepared once. Inside the caller's transaction.
class EntryDelete {
 public:
  explicit EntryDelete(Database& db);
  void operator()(int64_t entry_id);

 private:
  std::vector<Statement> steps_;
};

}  // namespace hw
