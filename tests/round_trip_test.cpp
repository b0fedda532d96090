// Every row a command stores comes back from its own backup: a database filled
// through the write commands at their edges (texts that may be empty, the
// shortest and longest durations, the widest integers, every table) is
// exported, restored into a fresh data directory, and compared table by table
// over the stored tables' descriptions, row by row and value by value, the ids
// aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "model/records.h"
#include "tests/test_support.h"

namespace hw {
namespace {

// Each call that fills the database, in order, as the page would make it.
const std::pair<const char*, const char*> kWrites[] = {
    {"create_client", R"({"client":{"name":"Zeta Ltd","email":"z@zeta.test","address":"1 Road\nTown","company":"Zeta",)"
                      R"("phone":"+1 555","tax_id":"T-1","payment_terms":"Net 30","notes":"ünïcödé ✓ \"q\"","currency":"EUR"}})"},
    {"create_client", R"({"client":{"name":"Acme"}})"},
    {"update_client", R"({"client":{"id":2,"name":"Acme Inc","email":"  "}})"},
    {"create_project", R"({"project":{"name":"Site","client_id":1,"hourly_rate":80.5,"color":"#111111","archived":false,)"
                       R"("budget_hours":0.25,"budget_amount":1e15,"rounding_override":2147483647,"notes":"","currency":"EUR"}})"},
    {"create_project", R"({"project":{"name":"Loose","hourly_rate":0,"color":"#222222","archived":true,"rounding_override":-2147483648}})"},
    {"update_project", R"({"project":{"id":2,"name":"Loose ends","client_id":2,"hourly_rate":1.5,"color":"#222222","archived":true}})"},
    {"create_task", R"({"task":{"project_id":1,"name":"Build","estimated_hours":1.5,"hourly_rate":99.99}})"},
    {"create_task", R"({"task":{"project_id":2,"name":"Tidy"}})"},
    {"update_task", R"({"task":{"id":2,"project_id":2,"name":"Tidy up","estimated_hours":0}})"},
    {"create_tag", R"({"tag":{"name":"urgent","color":"#EF4444"}})"},
    {"create_tag", R"({"tag":{"name":"later","color":"#000000"}})"},
    {"update_tag", R"({"tag":{"id":2,"name":"much later","color":"#10B981"}})"},
    // The shortest and the longest duration, an entry without an end, one without a task.
    {"create_time_entry", R"({"entry":{"project_id":1,"task_id":1,"description":"Kick-off","start_time":"2026-12-14T23:39:25.000Z",)"
                          R"("end_time":"2026-12-14T23:39:25.000Z","duration":0,"billable":1}})"},
    {"create_time_entry", R"({"entry":{"project_id":1,"start_time":"1990-01-01T00:00:00.000Z","end_time":"2090-01-01T00:00:00.000Z",)"
                          R"("duration":3155760000,"billable":0}})"},
    {"create_time_entry", R"({"entry":{"project_id":2,"task_id":2,"start_time":"2026-12-15T08:00:00","duration":60}})"},
    {"update_time_entry", R"({"entry":{"id":3,"project_id":2,"task_id":2,"description":"","start_time":"2026-12-15T08:00:00",)"
                          R"("end_time":"2026-12-15T08:02:00","duration":120,"billable":1}})"},
    {"upsert_timesheet_entry", R"({"projectId":1,"taskId":1,"date":"2026-12-14","durationSeconds":86400})"},
    {"upsert_timesheet_entry", R"({"projectId":2,"date":"2026-12-16","durationSeconds":0})"},
    {"set_entry_tags", R"({"entryId":1,"tagIds":[1,2]})"},
    {"set_entry_tags", R"({"entryId":2,"tagIds":[2]})"},
    // An empty project name in an import is the default project.
    {"import_entries", R"({"entries":[{"project":"","start_time":"2026-12-01T09:00:00","duration":3155760000},)"
                       R"({"project":"Site","description":"from a file","start_time":"2026-12-02T09:00:00","duration":0}]})"},
    {"create_favorite", R"({"fav":{"project_id":1,"task_id":1,"description":"Daily","sort_order":2147483647}})"},
    {"create_favorite", R"({"fav":{"project_id":2,"sort_order":-2147483648}})"},
    {"create_recurring_entry", R"({"entry":{"project_id":1,"task_id":1,"description":"Stand-up","duration":3155760000,)"
                               R"("recurrence_rule":"weekdays","time_of_day":"09:30","mode":"auto","enabled":0}})"},
    {"create_recurring_entry", R"({"entry":{"project_id":2,"duration":0,"recurrence_rule":"daily","time_of_day":"00:00","mode":"prompt"}})"},
    {"update_recurring_last_triggered", R"({"id":2,"lastTriggered":"2026-12-14"})"},
    // A template's name may be empty.
    {"create_entry_template", R"({"template":{"name":"","project_id":1,"task_id":1,"description":"Review","duration":3155760000,"billable":0}})"},
    {"create_entry_template", R"({"template":{"name":"Quick","project_id":2,"duration":0}})"},
    {"update_entry_template", R"({"template":{"id":2,"name":"Quick one","project_id":2,"duration":1}})"},
    {"save_timesheet_rows", R"({"weekStart":"2026-12-14","rows":[{"project_id":1,"task_id":1},{"project_id":2}]})"},
    {"lock_timesheet_week", R"({"weekStart":"2026-12-07"})"},
    // An invoice's number may be empty.
    {"create_invoice", R"({"invoice":{"client_id":1,"invoice_number":"","date":"2026-12-14","due_date":"2026-12-28","subtotal":100,)"
                       R"("tax_rate":20,"tax_amount":20,"discount":0.5,"total":119.5,"notes":"Thanks","status":"sent","template_id":"bold"}})"},
    {"create_invoice", R"({"invoice":{"client_id":2,"invoice_number":"INV-2026-002","date":"2026-12-15","subtotal":0,"tax_rate":0,)"
                       R"("tax_amount":0,"discount":0,"total":0,"status":"draft"}})"},
    {"update_invoice", R"({"invoice":{"id":2,"client_id":2,"invoice_number":"INV-2026-002b","date":"2026-12-15","subtotal":1e-7,)"
                       R"("tax_rate":0,"tax_amount":0,"discount":0,"total":1e-7,"status":"partial"}})"},
    {"save_invoice_items_batch", R"({"invoiceId":1,"items":[{"description":"Design","quantity":2,"unit_price":50,"time_entry_id":1},)"
                                 R"({"description":"","quantity":0,"unit_price":0}]})"},
    {"create_invoice_item", R"({"item":{"invoice_id":2,"description":"Misc","quantity":0.001,"rate":1e-4,"amount":1e-7}})"},
    {"update_invoice_template", R"({"id":2,"templateId":"clean"})"},
    {"add_invoice_payment", R"({"payment":{"invoice_id":1,"amount":19.5,"date":"2026-12-20","method":"bank","notes":"part"}})"},
    {"add_invoice_payment", R"({"payment":{"invoice_id":2,"amount":0,"date":"2026-12-21","method":"","notes":""}})"},
    {"create_expense", R"({"expense":{"project_id":1,"client_id":1,"category":"travel","description":"Train","amount":12.5,)"
                       R"("date":"2026-12-14","receipt_path":"/tmp/receipt.png","invoiced":1}})"},
    {"create_expense", R"({"expense":{"project_id":2,"category":"","amount":0,"date":"2026-12-15"}})"},
    {"update_expense", R"({"expense":{"id":2,"project_id":2,"category":"other","amount":3,"date":"2026-12-16","invoiced":0}})"},
    {"mark_expenses_invoiced", R"({"ids":[1],"invoiceId":1})"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"template_id":"dark","line_items_json":"[{\"description\":\"Retainer\",)"
                                 R"(\"quantity\":1,\"unit_price\":100}]","tax_rate":10,"discount":5,"notes":"Monthly",)"
                                 R"("recurrence_rule":"monthly","next_due_date":"2026-12-01"}})"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":2,"line_items_json":"[]","tax_rate":0,"discount":0,)"
                                 R"("recurrence_rule":"weekly","next_due_date":"2099-01-05","enabled":0}})"},
    {"update_recurring_invoice", R"({"invoice":{"id":2,"client_id":2,"line_items_json":"[]","tax_rate":0,"discount":0,)"
                                 R"("recurrence_rule":"yearly","next_due_date":"2099-01-06","enabled":0}})"},
    {"check_recurring_invoices", R"({"today":"2026-12-14"})"},
    {"add_tracked_app", R"({"app":{"project_id":1,"exe_name":"code","exe_path":"/usr/share/code/code","display_name":"Code"}})"},
    {"add_tracked_app", R"({"app":{"project_id":2,"exe_name":"a b"}})"},
    {"create_timeline_event", R"({"event":{"project_id":1,"exe_name":"code","exe_path":"/usr/share/code/code","window_title":"main.cpp",)"
                              R"("started_at":"2026-12-14T09:00:00.000Z","ended_at":"2126-12-14T09:00:00.000Z","duration":3155760000}})"},
    {"create_timeline_event", R"({"event":{"project_id":2,"started_at":"2026-12-14T10:00:00.000Z"}})"},
    {"update_timeline_event_ended", R"({"id":2,"endedAt":"2026-12-14T10:00:00.000Z","duration":0})"},
    {"create_calendar_source", R"({"source":{"name":"Team","source_type":"url","url":"https://example.test/team.ics","sync_interval":2147483647}})"},
    {"create_calendar_source", R"({"source":{"name":"File","source_type":"file","sync_interval":-2147483648,"enabled":0}})"},
    {"update_calendar_source", R"({"source":{"id":2,"name":"My file","source_type":"file","sync_interval":0,"enabled":1}})"},
    {"import_ics_file", R"({"sourceId":1,"content":"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:long\r\nSUMMARY:Century\r\nDTSTART:20260101T000000Z\r\n)"
                        R"(DURATION:PT876600H\r\nLOCATION:Here\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:short\r\nDTSTART:20260102\r\n)"
                        R"(DTEND:20260102\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"})"},
    {"update_settings", R"({"key":"business_name","value":""})"},
    {"update_settings", R"({"key":"theme_mode","value":"light ✓"})"},
};

// A document's rows with the ids left out and every reference written as the
// rank (by id) of the row it names, from the stored tables' descriptions; rows
// of a table without ids in their text's order.
Json canonical(const Json& doc) {
  std::map<std::string, std::map<int64_t, int64_t>> rank;  // table -> id -> rank
  for (const TableInfo& table : stored_tables()) {
    std::vector<int64_t> ids;
    for (const Json& row : doc.value(std::string(table.name), Json::array())) {
      if (row.contains("id")) ids.push_back(row.at("id").get<int64_t>());
    }
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i) rank[std::string(table.name)][ids[i]] = static_cast<int64_t>(i + 1);
  }
  Json out = Json::object();
  for (const TableInfo& table : stored_tables()) {
    std::vector<std::pair<int64_t, std::string>> rows;
    for (const Json& row : doc.value(std::string(table.name), Json::array())) {
      Json copy = Json::object();
      for (const ColumnInfo& column : table.columns) {
        const std::string key(column.key);
        if (!column.in_backups || column.row_id || !row.contains(key)) continue;
        const Json& value = row.at(key);
        if (!column.references.empty() && value.is_number_integer()) {
          const auto& ranks = rank[std::string(column.references)];
          const auto it = ranks.find(value.get<int64_t>());
          copy[key] = it == ranks.end() ? Json("outside") : Json(it->second);
        } else {
          copy[key] = value;
        }
      }
      const int64_t order = row.contains("id") ? rank[std::string(table.name)][row.at("id").get<int64_t>()] : 0;
      rows.emplace_back(order, to_json_text(copy));
    }
    std::sort(rows.begin(), rows.end());
    Json list = Json::array();
    for (const auto& [order, text] : rows) list.push_back(parse_json(text));
    out[std::string(table.name)] = list;
  }
  return out;
}

TEST(RoundTrip, EveryRowACommandStoresComesBackFromItsBackup) {
  for (const char* zone : {"UTC", "Pacific/Auckland"}) {
    test::ScopedTimeZone in(zone);
    test::App app;
    app.windows.chosen_to_read = {"/tmp/receipt.png"};  // as if picked in the open dialog
    for (const auto& [name, args] : kWrites) {
      const test::Reply reply = app.call(name, args);
      ASSERT_TRUE(reply.ok) << name << " " << args << ": " << reply.text;
    }
    const Json exported = parse_json(app.ok_call("export_data"));

    test::App fresh;
    const Json counted = parse_json(fresh.ok_call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"));
    size_t rows = 0;
    for (const auto& [table, table_rows] : exported.items()) rows += table_rows.size();
    EXPECT_EQ(counted.at("left_out"), 0) << zone;
    EXPECT_EQ(counted.at("stored"), rows) << zone;

    const Json before = canonical(exported);
    const Json after = canonical(parse_json(fresh.ok_call("export_data")));
    for (const TableInfo& table : stored_tables()) {
      const std::string key(table.name);
      // A table that no write above fills is a gap in this test.
      EXPECT_FALSE(before.at(key).empty()) << key << " holds no row";
      ASSERT_EQ(after.at(key).size(), before.at(key).size()) << zone << " " << key;
      for (size_t i = 0; i < before.at(key).size(); ++i) {
        EXPECT_EQ(after.at(key)[i], before.at(key)[i]) << zone << " " << key << " row " << i + 1;
      }
    }
  }
}

// Writes that leave out an optional flag or number, each (where it can) over a
// stored value other than the one its absence stands for.
const std::pair<const char*, const char*> kLeftOut[] = {
    {"create_client", R"({"client":{"name":"Acme"}})"},
    {"create_project", R"({"project":{"name":"Site","client_id":1,"hourly_rate":50,"color":"#111111","archived":false}})"},
    // Entries: one created without billable, one made non-billable and then updated without it.
    {"create_time_entry", R"({"entry":{"project_id":1,"start_time":"2026-12-14T10:00:00.000Z","duration":3600}})"},
    {"create_time_entry", R"({"entry":{"project_id":1,"start_time":"2026-12-14T12:00:00","duration":1800,"billable":0}})"},
    {"update_time_entry", R"({"entry":{"id":2,"project_id":1,"start_time":"2026-12-14T12:00:00","duration":1800,"billable":null}})"},
    {"create_recurring_entry", R"({"entry":{"project_id":1,"duration":600,"recurrence_rule":"daily","time_of_day":"09:00",)"
                               R"("mode":"auto","enabled":0}})"},
    {"update_recurring_entry", R"({"entry":{"id":1,"project_id":1,"duration":900,"recurrence_rule":"daily","time_of_day":"09:30",)"
                               R"("mode":"auto"}})"},
    // An invoiced expense updated without `invoiced`, and a new one without it.
    {"create_expense", R"({"expense":{"project_id":1,"client_id":1,"category":"travel","amount":12,"date":"2026-12-14","invoiced":1}})"},
    {"update_expense", R"({"expense":{"id":1,"project_id":1,"client_id":1,"category":"travel","amount":15,"date":"2026-12-14"}})"},
    {"create_expense", R"({"expense":{"project_id":1,"category":"meals","amount":3,"date":"2026-12-13"}})"},
    // A paused schedule updated without `enabled`, and one created without it.
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"line_items_json":"[{\"description\":\"Retainer\",\"quantity\":1,)"
                                 R"(\"unit_price\":100}]","tax_rate":0,"discount":0,"recurrence_rule":"monthly",)"
                                 R"("next_due_date":"2026-12-01","enabled":0}})"},
    {"update_recurring_invoice", R"({"invoice":{"id":1,"client_id":1,"line_items_json":"[{\"description\":\"Retainer\",)"
                                 R"(\"quantity\":1,\"unit_price\":120}]","tax_rate":0,"discount":0,"recurrence_rule":"monthly",)"
                                 R"("next_due_date":"2026-12-01"}})"},
    {"create_recurring_invoice", R"({"invoice":{"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":0,)"
                                 R"("recurrence_rule":"weekly","next_due_date":"2026-12-10"}})"},
    // A hidden source updated without `enabled` and `sync_interval`, with an event to show.
    {"create_calendar_source", R"({"source":{"name":"Team","source_type":"url","url":"https://example.test/t.ics","sync_interval":15,"enabled":0}})"},
    {"update_calendar_source", R"({"source":{"id":1,"name":"Team","source_type":"url","url":"https://example.test/t.ics"}})"},
    {"import_ics_file", R"({"sourceId":1,"content":"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Stand-up\r\nDTSTART:20261214T090000\r\n)"
                        R"(DTEND:20261214T091500\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"})"},
    {"create_timeline_event", R"({"event":{"project_id":1,"exe_name":"code","started_at":"2026-12-14T10:00:00.000Z"}})"},
};

// What the readers answer over those rows; the schedules' check last, as it
// makes invoices. Its answer and the invoices it makes follow.
const std::pair<const char*, const char*> kReaders[] = {
    {"get_time_entries", "{}"},
    {"get_time_entries", R"({"startDate":"2026-12-14","endDate":"2026-12-14"})"},
    {"get_billable_time", R"({"projectId":1,"startDate":"2026-12-14","endDate":"2026-12-14"})"},
    {"get_entry_figures", R"({"startDate":"2026-12-01","endDate":"2026-12-31"})"},
    {"get_recurring_entries", "{}"},
    {"get_expenses", "{}"},
    {"get_uninvoiced_expenses", "{}"},
    {"get_uninvoiced_expenses", R"({"projectId":1})"},
    {"get_uninvoiced_expenses", R"({"clientId":1})"},
    {"get_calendar_sources", "{}"},
    {"get_calendar_events", R"({"startDate":"2026-12-14","endDate":"2026-12-14"})"},
    {"get_timeline_events", R"({"projectId":1,"date":"2026-12-14"})"},
    {"get_recurring_invoices", "{}"},
    {"check_recurring_invoices", R"({"today":"2026-12-14"})"},
    {"get_invoices", "{}"},
};

// Each reader's answer in turn, "command args -> answer"; the time a calendar
// import stamps on its events, which backups leave out, aside.
std::vector<std::string> answers(test::App& app) {
  std::vector<std::string> out;
  for (const auto& [name, args] : kReaders) {
    const test::Reply reply = app.call(name, args);
    Json answer = reply.ok ? parse_json(reply.text) : Json(reply.text);
    if (answer.is_array()) {
      for (Json& row : answer) {
        if (row.is_object()) row.erase("synced_at");
      }
    }
    out.push_back(std::string(name) + " " + args + " -> " + (reply.ok ? "" : "error ") + to_json_text(answer));
  }
  return out;
}

// A value left out is stored as the value a restored row without it takes, so
// that a backup changes no row and no reader's answer: the left-out flags read
// as billable, enabled, not invoiced and shown before the round trip and after.
TEST(RoundTrip, ValuesLeftOutComeBackAsEveryReaderReadsThem) {
  for (const char* zone : {"UTC", "Pacific/Auckland"}) {
    test::ScopedTimeZone in(zone);
    test::App app;
    for (const auto& [name, args] : kLeftOut) {
      const test::Reply reply = app.call(name, args);
      ASSERT_TRUE(reply.ok) << name << " " << args << ": " << reply.text;
    }
    const Json exported = parse_json(app.ok_call("export_data"));
    test::App fresh;
    const Json counted = parse_json(fresh.ok_call("import_json_data", R"({"data":)" + to_json_text(exported) + "}"));
    EXPECT_EQ(counted.at("left_out"), 0) << zone;
    EXPECT_EQ(canonical(parse_json(fresh.ok_call("export_data"))), canonical(exported)) << zone;

    const std::vector<std::string> before = answers(app), after = answers(fresh);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << zone;

    // What the absent values mean, the same on both sides.
    for (test::App* side : {&app, &fresh}) {
      const char* which = side == &app ? " before" : " after";
      EXPECT_EQ(test::rows(side->db(), "SELECT billable FROM time_entries ORDER BY id"), "1;1") << zone << which;
      EXPECT_EQ(side->ok_call("get_billable_time", R"({"projectId":1,"startDate":"2026-12-14","endDate":"2026-12-14"})"),
                R"({"count":2,"seconds":5400})") << zone << which;
      EXPECT_EQ(test::rows(side->db(), "SELECT enabled FROM recurring_entries"), "1") << zone << which;
      EXPECT_EQ(test::rows(side->db(), "SELECT id FROM expenses WHERE invoiced = 0 ORDER BY id"), "1;2") << zone << which;
      EXPECT_EQ(test::rows(side->db(), "SELECT sync_interval, enabled FROM calendar_sources"), "3600,1") << zone << which;
      EXPECT_EQ(parse_json(side->ok_call("get_calendar_events", R"({"startDate":"2026-12-14","endDate":"2026-12-14"})")).size(), 1u)
          << zone << which;
      EXPECT_EQ(test::rows(side->db(), "SELECT duration FROM timeline_events"), "0") << zone << which;
      // Both schedules generated once (the check above ran on both sides).
      EXPECT_EQ(test::rows(side->db(), "SELECT enabled, next_due_date FROM recurring_invoices ORDER BY id"),
                "1,2027-01-01;1,2026-12-17") << zone << which;
    }
  }
}

}  // namespace
}  // namespace hw
