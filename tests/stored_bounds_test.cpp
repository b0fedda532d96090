// Values a later read could not answer, or a restore would leave out, are never
// stored, through the headless runner: integers beyond a 32-bit column,
// durations outside 0 to 100 years and blank texts where a row needs one are
// refused by every command that writes them; a value stored out of range some
// other way still exports and backs up; the reads answer at the bounds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

const std::string kInt32 = " is not between -2147483648 and 2147483647";
const std::string kDuration = " is not between 0 and 3155760000";

// Replaces each "{}" of the text with the value.
std::string with(std::string text, const std::string& value) {
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + value.size())) {
    text.replace(at, 2, value);
  }
  return text;
}

class StoredBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* seed : {
             R"(["create_client",{"client":{"name":"Acme"}}])",
             R"(["create_project",{"project":{"name":"Site","client_id":1,"hourly_rate":80,"color":"#111111","archived":false,"budget_hours":10}}])",
             R"(["create_task",{"task":{"project_id":1,"name":"Build","estimated_hours":2}}])",
             R"(["create_time_entry",{"entry":{"project_id":1,"task_id":1,"start_time":"2025-03-10T09:00:00","duration":60}}])",
             R"(["create_expense",{"expense":{"project_id":1,"category":"travel","amount":1,"date":"2025-03-10"}}])",
             R"(["create_calendar_source",{"source":{"name":"Team","source_type":"url"}}])",
             R"(["create_entry_template",{"template":{"name":"T","project_id":1}}])",
             R"(["create_recurring_entry",{"entry":{"project_id":1,"duration":60,"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto"}}])",
             R"(["create_recurring_invoice",{"invoice":{"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"weekly","next_due_date":"2099-01-01"}}])",
             R"(["create_timeline_event",{"event":{"project_id":1,"exe_name":"editor","started_at":"2025-03-10T09:00:00.000Z"}}])",
             R"(["create_tag",{"tag":{"name":"urgent","color":"#ff0000"}}])",
             R"(["create_invoice",{"invoice":{"client_id":1,"invoice_number":"INV-1","date":"2025-03-10","subtotal":0,"tax_rate":0,"tax_amount":0,"discount":0,"total":10,"status":"sent"}}])",
         }) {
      ASSERT_TRUE(runner.line(seed).ok) << seed;
    }
  }

  Database open() { return Database::open((runner.data_dir() / "timetracker.db").string()); }
  // Every row of every table, read beside the runner.
  std::string snapshot() {
    Database db = open();
    return test::snapshot(db);
  }

  test::Runner runner;
};

// Each command that writes a 32-bit column or a duration, with "{}" for the
// value, and the field its refusal names.
struct Writer {
  const char* name;
  const char* args;
  const char* field;
};

const Writer kInt32Writers[] = {
    {"create_expense", R"({"expense":{"project_id":1,"category":"travel","amount":1,"date":"2025-03-10","invoiced":{}}})", "invoiced"},
    {"update_expense", R"({"expense":{"id":1,"project_id":1,"category":"travel","amount":1,"date":"2025-03-10","invoiced":{}}})", "invoiced"},
    {"create_calendar_source", R"({"source":{"name":"A","source_type":"url","sync_interval":{}}})", "sync_interval"},
    {"update_calendar_source", R"({"source":{"id":1,"name":"A","source_type":"url","enabled":{}}})", "enabled"},
    {"create_entry_template", R"({"template":{"name":"T","project_id":1,"billable":{}}})", "billable"},
    {"update_entry_template", R"({"template":{"id":1,"name":"T","project_id":1,"billable":{}}})", "billable"},
    {"create_recurring_entry", R"({"entry":{"project_id":1,"duration":60,"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto","enabled":{}}})", "enabled"},
    {"update_recurring_entry", R"({"entry":{"id":1,"project_id":1,"duration":60,"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto","enabled":{}}})", "enabled"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"weekly","next_due_date":"2099-01-01","enabled":{}}})", "enabled"},
    {"update_recurring_invoice", R"({"invoice":{"id":1,"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"weekly","next_due_date":"2099-01-01","enabled":{}}})", "enabled"},
};

const Writer kDurationWriters[] = {
    {"create_time_entry", R"({"entry":{"project_id":1,"start_time":"2025-03-11T09:00:00","duration":{}}})", "duration"},
    {"update_time_entry", R"({"entry":{"id":1,"project_id":1,"task_id":1,"start_time":"2025-03-10T09:00:00","duration":{}}})", "duration"},
    {"create_entry_template", R"({"template":{"name":"T","project_id":1,"duration":{}}})", "duration"},
    {"update_entry_template", R"({"template":{"id":1,"name":"T","project_id":1,"duration":{}}})", "duration"},
    {"create_recurring_entry", R"({"entry":{"project_id":1,"duration":{},"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto"}})", "duration"},
    {"update_recurring_entry", R"({"entry":{"id":1,"project_id":1,"duration":{},"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto"}})", "duration"},
    {"import_entries", R"({"entries":[{"project":"Site","start_time":"2025-03-12T09:00:00","duration":60},{"project":"Site","start_time":"2025-03-12T10:00:00","duration":{}}]})", "duration"},
    {"import_json_data", R"({"data":{"projects":[{"id":1,"name":"P"}],"time_entries":[{"id":1,"project_id":1,"start_time":"2025-03-12T09:00:00","duration":{}}]}})", "duration of time entry 1"},
    {"create_timeline_event", R"({"event":{"project_id":1,"started_at":"2025-03-10T10:00:00.000Z","duration":{}}})", "duration"},
    {"update_timeline_event_ended", R"({"id":1,"endedAt":"2025-03-10T10:00:00.000Z","duration":{}})", "duration"},
};

// Each command that stores a text a row needs, with "{}" for the text, and the
// field its refusal names.
const Writer kRequiredTextWriters[] = {
    {"create_client", R"({"client":{"name":{}}})", "Client name"},
    {"update_client", R"({"client":{"id":1,"name":{}}})", "Client name"},
    {"create_project", R"({"project":{"name":{},"hourly_rate":0,"color":"#111111","archived":false}})", "Project name"},
    {"update_project", R"({"project":{"id":1,"name":{},"hourly_rate":0,"color":"#111111","archived":false}})", "Project name"},
    {"create_task", R"({"task":{"project_id":1,"name":{}}})", "Task name"},
    {"update_task", R"({"task":{"id":1,"project_id":1,"name":{}}})", "Task name"},
    {"create_tag", R"({"tag":{"name":{},"color":"#000000"}})", "Tag name"},
    {"update_tag", R"({"tag":{"id":1,"name":{},"color":"#000000"}})", "Tag name"},
    {"create_calendar_source", R"({"source":{"name":{},"source_type":"url"}})", "Calendar source name"},
    {"update_calendar_source", R"({"source":{"id":1,"name":{},"source_type":"url"}})", "Calendar source name"},
    {"add_tracked_app", R"({"app":{"project_id":1,"exe_name":{}}})", "Executable name"},
    {"create_expense", R"({"expense":{"project_id":1,"category":"travel","amount":1,"date":{}}})", "Expense date"},
    {"update_expense", R"({"expense":{"id":1,"project_id":1,"category":"travel","amount":1,"date":{}}})", "Expense date"},
    {"add_invoice_payment", R"({"payment":{"invoice_id":1,"amount":5,"date":{}}})", "Payment date"},
    {"create_recurring_entry", R"({"entry":{"project_id":1,"duration":60,"recurrence_rule":{},"time_of_day":"09:00","mode":"auto"}})", "Recurrence rule"},
    {"update_recurring_entry", R"({"entry":{"id":1,"project_id":1,"duration":60,"recurrence_rule":{},"time_of_day":"09:00","mode":"auto"}})", "Recurrence rule"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":{},"next_due_date":"2099-01-01"}})", "Recurrence rule"},
    {"update_recurring_invoice", R"({"invoice":{"id":1,"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":{},"next_due_date":"2099-01-01"}})", "Recurrence rule"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"weekly","next_due_date":{}}})", "Next due date"},
    {"update_recurring_invoice", R"({"invoice":{"id":1,"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,"recurrence_rule":"weekly","next_due_date":{}}})", "Next due date"},
    {"save_timesheet_rows", R"({"weekStart":{},"rows":[{"project_id":1}]})", "Week start"},
    {"lock_timesheet_week", R"({"weekStart":{}})", "Week start"},
    {"create_timeline_event", R"({"event":{"project_id":1,"started_at":{}}})", "Start time"},
    {"update_settings", R"({"key":{},"value":"v"})", "Setting key"},
};

TEST_F(StoredBounds, EachWriterRefusesAValueOutsideItsColumnAndStoresNothing) {
  const std::string stored = snapshot();
  for (const Writer& w : kInt32Writers) {
    for (const char* value : {"2147483648", "-2147483649", "3000000000", "9223372036854775807"}) {
      EXPECT_EQ(runner.call(w.name, with(w.args, value)), err(std::string("Refused to store ") + w.field + ": " + value + kInt32))
          << w.name;
    }
  }
  // 100 years of 365.25 days is the longest duration; a duration is never negative.
  for (const Writer& w : kDurationWriters) {
    for (const char* value : {"-1", "3155760001", "9007199254740991", "9223372036854775807"}) {
      EXPECT_EQ(runner.call(w.name, with(w.args, value)), err(std::string("Refused to store ") + w.field + ": " + value + kDuration))
          << w.name;
    }
  }
  EXPECT_EQ(snapshot(), stored);
  // A restored row of the later tables refuses the whole restore as well.
  EXPECT_EQ(runner.call("import_json_data",
                        R"({"data":{"projects":[{"id":1,"name":"P"}],"recurring_entries":[{"id":1,"project_id":1,"duration":-1,)"
                        R"("recurrence_rule":"daily","time_of_day":"09:00","mode":"auto"}]}})"),
            err("Refused to store duration of recurring entry 1: -1" + kDuration));
  EXPECT_EQ(snapshot(), stored);
}

// A text that is empty or blanks only, where the restore would leave its row
// out, is refused naming the field, and nothing is stored. Where the text may
// be empty (an invoice's number, a template's name) it is stored, and a blank
// import project is the default one, as an absent one is.
TEST_F(StoredBounds, EachWriterRefusesABlankRequiredTextAndStoresNothing) {
  const std::string stored = snapshot();
  for (const Writer& w : kRequiredTextWriters) {
    for (const char* blank : {R"("")", R"("   ")", R"(" \t\r\n")"}) {
      EXPECT_EQ(runner.call(w.name, with(w.args, blank)), err(std::string(w.field) + " is required"))
          << w.name << " " << blank;
    }
  }
  EXPECT_EQ(snapshot(), stored);
  // One character among the blanks is a text.
  int written = 0;
  for (const Writer& w : kRequiredTextWriters) {
    const std::string text = "\" x" + std::to_string(++written) + " \"";
    EXPECT_TRUE(runner.call(w.name, with(w.args, text)).ok) << w.name;
  }

  EXPECT_EQ(runner.call("create_invoice", R"({"invoice":{"client_id":1,"invoice_number":"","date":"2025-03-10",)"
                                          R"("subtotal":0,"tax_rate":0,"tax_amount":0,"discount":0,"total":0,"status":"draft"}})"),
            ok("2"));
  EXPECT_EQ(runner.call("create_entry_template", R"({"template":{"name":"","project_id":1}})"), ok("2"));
  EXPECT_EQ(runner.call("import_entries", R"({"entries":[{"project":"","start_time":"2025-03-12T09:00:00","duration":60},)"
                                          R"({"project":" ","start_time":"2025-03-12T10:00:00"},)"
                                          R"({"project":"Site","start_time":"  ","duration":60}]})"),
            ok("2"));
  Database db = open();
  EXPECT_EQ(test::rows(db, "SELECT p.name, COUNT(*) FROM time_entries e JOIN projects p ON p.id = e.project_id "
                           "WHERE e.start_time LIKE '2025-03-12%' GROUP BY p.id"),
            "Imported,2");
}

// At the bounds every writer stores, and every read answers: the lists, the
// export, a backup, and the sums of durations.
TEST_F(StoredBounds, ValuesAtTheBoundsAreStoredAndRead) {
  for (const Writer& w : kInt32Writers) {
    for (const char* value : {"2147483647", "-2147483648"}) {
      EXPECT_TRUE(runner.call(w.name, with(w.args, value)).ok) << w.name << " " << value;
    }
  }
  for (const Writer& w : kDurationWriters) {
    if (std::string(w.name) == "import_json_data") continue;  // a restore would double the world
    for (const char* value : {"0", "3155760000"}) {
      EXPECT_TRUE(runner.call(w.name, with(w.args, value)).ok) << w.name << " " << value;
    }
  }
  EXPECT_TRUE(runner.call("import_json_data", with(kDurationWriters[7].args, "3155760000")).ok);
  EXPECT_TRUE(runner.call("upsert_timesheet_entry", R"({"projectId":1,"date":"2025-03-13","durationSeconds":86400})").ok);
  int64_t entries = 0;
  {
    Database db = open();
    db.exec("UPDATE time_entries SET duration = 3155760000");  // every entry at the bound
    entries = db.query_value<int64_t>("SELECT count(*) FROM time_entries");
  }
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"get_expenses", "{}"},
           {"get_uninvoiced_expenses", "{}"},
           {"get_calendar_sources", "{}"},
           {"get_entry_templates", "{}"},
           {"get_recurring_entries", "{}"},
           {"get_recurring_invoices", "{}"},
           {"get_reports", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})"},
           {"get_profitability_report", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})"},
           {"get_project_budget_status", R"({"projectId":1,"today":"2025-03-13"})"},
           {"get_goal_progress", R"({"today":"2025-03-13"})"},
           {"get_task_actuals", R"({"projectId":1})"},
           {"get_timesheet_data", R"({"weekStart":"2025-03-10"})"},
           {"get_billable_time", R"({"projectId":1,"startDate":"2025-01-01","endDate":"2025-12-31"})"},
           {"export_data", "{}"},
       }) {
    const test::Reply reply = runner.call(name, args);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
  }
  const Json reports = parse_json(runner.call("get_reports", R"({"startDate":"2025-01-01","endDate":"2025-12-31"})").text);
  EXPECT_EQ(reports.at("totalSeconds"), entries * 3155760000);
  EXPECT_NE(runner.call("get_calendar_sources").text.find(R"("sync_interval":-2147483648)"), std::string::npos);
  EXPECT_NE(runner.call("get_expenses").text.find(R"("invoiced":2147483647)"), std::string::npos);
}

// A value stored out of its column's range by other means is written as it
// stands by the export and the backups, never failing them.
TEST_F(StoredBounds, AValueStoredOutOfRangeStillExportsAndBacksUp) {
  {
    Database db = open();
    db.exec(
        "UPDATE expenses SET invoiced = 3000000000;"
        "UPDATE calendar_sources SET sync_interval = -3000000000, enabled = 4294967296;"
        "UPDATE entry_templates SET billable = 9223372036854775807;"
        "UPDATE recurring_entries SET enabled = 2147483648;"
        "UPDATE recurring_invoices SET enabled = -2147483649;"
        "UPDATE projects SET archived = 5000000000;"
        "UPDATE time_entries SET duration = 9223372036854775807");
  }
  const test::Reply exported = runner.call("export_data");
  ASSERT_TRUE(exported.ok) << exported.text;
  for (const char* part : {R"("invoiced":3000000000)", R"("sync_interval":-3000000000)", R"("enabled":4294967296)",
                           R"("billable":9223372036854775807)", R"("enabled":2147483648)", R"("enabled":-2147483649)",
                           R"("archived":5000000000)", R"("duration":9223372036854775807)"}) {
    EXPECT_NE(exported.text.find(part), std::string::npos) << part;
  }
  test::TempDir folder;
  std::string dir;
  append_json_string(dir, folder.path().string());
  const test::Reply backup = runner.call("auto_backup", R"({"backupDir":)" + dir + "}");
  ASSERT_TRUE(backup.ok) << backup.text;
  EXPECT_EQ(parse_json(test::read_file(parse_json(backup.text).get<std::string>())), parse_json(exported.text));
}

}  // namespace
}  // namespace hw
