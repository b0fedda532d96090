#include "model/records.h"

namespace hw {

const std::vector<TableInfo>& stored_tables() {
  static const std::vector<TableInfo> tables = {
      describe_table<Client>(),         describe_table<Project>(),        describe_table<Task>(),
      describe_table<TimeEntry>(),      describe_table<Invoice>(),        describe_table<InvoiceItem>(),
      describe_table<TrackedApp>(),     describe_table<Tag>(),            describe_table<EntryTag>(),
      describe_table<Favorite>(),       describe_table<RecurringEntry>(), describe_table<Expense>(),
      describe_table<TimelineEvent>(),  describe_table<CalendarSource>(), describe_table<CalendarEvent>(),
      describe_table<TimesheetLock>(),  describe_table<EntryTemplate>(),  describe_table<TimesheetRow>(),
      describe_table<Setting>(),        describe_table<InvoicePayment>(), describe_table<RecurringInvoice>(),
  };
  return tables;
}

}  // namespace hw
