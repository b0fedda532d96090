#include "model/record.h"

#include <gtest/gtest.h>

#include "model/records.h"
#include "tests/test_support.h"

namespace hw {
namespace {

template <typename R>
std::string round_trip(const std::string& text) {
  Decoded<R> decoded = decode_record<R>(parse_json(text));
  if (auto* error = std::get_if<std::string>(&decoded)) return "error: " + *error;
  return to_json(std::get<R>(decoded));
}

template <typename R>
std::string refusal(const std::string& text) {
  Decoded<R> decoded = decode_record<R>(parse_json(text));
  if (auto* error = std::get_if<std::string>(&decoded)) return *error;
  return "(decoded)";
}

// Each record, given in full, is written back byte for byte; numbers in the written layout.
TEST(Records, WrittenBackByteExactAfterDecoding) {
  const std::string cases[][2] = {
      {R"({"id":1,"name":"Acme","email":"a@b.c","address":"1 Road","company":"Acme Ltd","phone":"+1","tax_id":"T","payment_terms":"30","notes":"n","currency":"EUR"})", ""},
      {R"({"id":2,"client_id":1,"name":"Site","hourly_rate":75.5,"color":"#F59E0B","archived":false,"budget_hours":0.00001,"budget_amount":1e16,"rounding_override":-2147483648,"notes":null,"currency":"USD"})",
       R"({"id":2,"client_id":1,"name":"Site","hourly_rate":75.5,"color":"#F59E0B","archived":false,"budget_hours":0.00001,"budget_amount":1e+16,"rounding_override":-2147483648,"notes":null,"currency":"USD"})"},
      {R"({"id":3,"project_id":2,"name":"Design","estimated_hours":-0.0,"hourly_rate":50})",
       R"({"id":3,"project_id":2,"name":"Design","estimated_hours":-0.0,"hourly_rate":50.0})"},
      {R"({"id":4,"name":"urgent","color":"#6B7280"})", ""},
  };
  EXPECT_EQ(round_trip<Client>(cases[0][0]), cases[0][0]);
  EXPECT_EQ(round_trip<Project>(cases[1][0]), cases[1][1]);
  EXPECT_EQ(round_trip<Task>(cases[2][0]), cases[2][1]);
  EXPECT_EQ(round_trip<Tag>(cases[3][0]), cases[3][0]);

  const std::pair<std::string, std::string> more[] = {
      {round_trip<TimeEntry>(R"({"project_id":1,"start_time":"2024-01-01T09:00:00.000Z","duration":3600})"),
       R"({"id":null,"project_id":1,"task_id":null,"description":null,"start_time":"2024-01-01T09:00:00.000Z","end_time":null,"duration":3600,"billable":null})"},
      {round_trip<TimeEntry>(R"({"id":9,"project_id":1,"task_id":2,"description":"d\n\"q\"","start_time":"s","end_time":"e","duration":-1,"billable":0})"),
       R"({"id":9,"project_id":1,"task_id":2,"description":"d\n\"q\"","start_time":"s","end_time":"e","duration":-1,"billable":0})"},
      {round_trip<Favorite>(R"({"project_id":1,"sort_order":2147483647})"),
       R"({"id":null,"project_id":1,"task_id":null,"description":null,"sort_order":2147483647})"},
      {round_trip<RecurringEntry>(R"({"project_id":1,"duration":60,"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto","enabled":1,"last_triggered":"x"})"),
       R"({"id":null,"project_id":1,"task_id":null,"description":null,"duration":60,"recurrence_rule":"daily","time_of_day":"09:00","mode":"auto","enabled":1,"last_triggered":"x"})"},
      {round_trip<Invoice>(R"({"client_id":1,"invoice_number":"INV-1","date":"2024-01-31","subtotal":100,"tax_rate":0.2,"tax_amount":20,"discount":0,"total":120,"status":"draft"})"),
       R"({"id":null,"client_id":1,"invoice_number":"INV-1","date":"2024-01-31","due_date":null,"subtotal":100.0,"tax_rate":0.2,"tax_amount":20.0,"discount":0.0,"total":120.0,"notes":null,"status":"draft","template_id":null})"},
      {round_trip<InvoiceItem>(R"({"invoice_id":1,"description":"Work","quantity":1.5,"rate":80,"amount":120,"time_entry_id":7})"),
       R"({"id":null,"invoice_id":1,"description":"Work","quantity":1.5,"rate":80.0,"amount":120.0,"time_entry_id":7})"},
      {round_trip<InvoicePayment>(R"({"id":0,"invoice_id":1,"amount":1e-7,"date":"2024-02-01","method":"card"})"),
       R"({"id":0,"invoice_id":1,"amount":1e-7,"date":"2024-02-01","method":"card","notes":null})"},
      {round_trip<Expense>(R"({"project_id":1,"category":"travel","amount":12.34,"date":"2024-01-05","invoiced":0})"),
       R"({"id":null,"project_id":1,"client_id":null,"category":"travel","description":null,"amount":12.34,"date":"2024-01-05","receipt_path":null,"invoiced":0})"},
      {round_trip<RecurringInvoice>(R"({"client_id":1,"line_items_json":"[]","tax_rate":0,"discount":5,"recurrence_rule":"monthly","next_due_date":"2024-03-01"})"),
       R"({"id":null,"client_id":1,"template_id":null,"line_items_json":"[]","tax_rate":0.0,"discount":5.0,"notes":null,"recurrence_rule":"monthly","next_due_date":"2024-03-01","enabled":null})"},
      {round_trip<TrackedApp>(R"({"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","display_name":"Code","icon":"data:x"})"),
       R"({"id":null,"project_id":1,"exe_name":"code","exe_path":"/usr/bin/code","display_name":"Code"})"},
      {round_trip<TimelineEvent>(R"({"project_id":1,"exe_name":"a","exe_path":"/a","window_title":"","started_at":"s"})"),
       R"({"id":null,"project_id":1,"exe_name":"a","exe_path":"/a","window_title":"","started_at":"s","ended_at":null,"duration":null})"},
      {round_trip<CalendarSource>(R"({"name":"Work","source_type":"url","sourceType":"x","enabled":0})"),
       R"({"id":null,"name":"Work","source_type":"url","url":null,"last_synced":null,"sync_interval":null,"enabled":0})"},
      {round_trip<Project>(R"({"name":"P","hourly_rate":1e300,"color":"#000000","archived":true,"timeline_override":"on"})"),
       R"({"id":null,"client_id":null,"name":"P","hourly_rate":1e+300,"color":"#000000","archived":true,"budget_hours":null,"budget_amount":null,"rounding_override":null,"notes":null,"currency":null})"},
  };
  for (const auto& [written, expected] : more) EXPECT_EQ(written, expected);
}

TEST(Records, RefusalTexts) {
  const std::pair<std::string, std::string> cases[] = {
      // Missing required fields: the first in declaration order.
      {refusal<Tag>(R"({"name":"a"})"), "missing field `color`"},
      {refusal<Invoice>(R"({"client_id":1})"), "missing field `invoice_number`"},
      {refusal<CalendarSource>(R"({"name":"W","sourceType":"url"})"), "missing field `source_type`"},
      {refusal<Project>(R"({"name":"P","hourly_rate":1,"color":"#000000"})"), "missing field `archived`"},
      // A present bad value is reported before an absent field; the first key in byte order wins.
      {refusal<Tag>(R"({"name":5})"), "invalid type: integer `5`, expected a string"},
      {refusal<Tag>(R"({"name":5,"color":7})"), "invalid type: integer `7`, expected a string"},
      {refusal<Tag>(R"({"color":7,"name":5})"), "invalid type: integer `7`, expected a string"},
      // Field types.
      {refusal<TimeEntry>(R"({"project_id":1,"start_time":"s","duration":3600.5})"),
       "invalid type: floating point `3600.5`, expected i64"},
      {refusal<TimeEntry>(R"({"project_id":1,"start_time":"s","duration":3600.0})"),
       "invalid type: floating point `3600.0`, expected i64"},
      {refusal<TimeEntry>(R"({"project_id":null,"start_time":"s","duration":1})"), "invalid type: null, expected i64"},
      {refusal<TimeEntry>(R"({"project_id":1,"start_time":"s","duration":1,"billable":true})"),
       "invalid type: boolean `true`, expected i64"},
      {refusal<TimeEntry>(R"({"project_id":9223372036854775808,"start_time":"s","duration":1})"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {refusal<TimeEntry>(R"({"project_id":-123456789012345678901,"start_time":"s","duration":1})"),
       "invalid value: integer `-123456789012345678901`, expected i64"},
      {refusal<Project>(R"({"name":"P","hourly_rate":1,"color":"c","archived":0})"),
       "invalid type: integer `0`, expected a boolean"},
      {refusal<Project>(R"({"name":"P","hourly_rate":null,"color":"c","archived":false})"),
       "invalid type: null, expected f64"},
      {refusal<Project>(R"({"name":"P","hourly_rate":"5","color":"c","archived":false})"),
       "invalid type: string \"5\", expected f64"},
      {refusal<Project>(R"({"name":"P","hourly_rate":1,"color":"c","archived":false,"rounding_override":2147483648})"),
       "invalid value: integer `2147483648`, expected i32"},
      {refusal<Favorite>(R"({"project_id":1,"sort_order":-2147483649})"),
       "invalid value: integer `-2147483649`, expected i32"},
      {refusal<RecurringInvoice>(R"({"client_id":1,"line_items_json":[],"tax_rate":0,"discount":0,"recurrence_rule":"r","next_due_date":"d"})"),
       "invalid type: sequence, expected a string"},
      {refusal<CalendarSource>(R"({"name":"W","source_type":"file","enabled":false})"),
       "invalid type: boolean `false`, expected i64"},
      {refusal<SoundTone>(R"({"freq":440,"duration_ms":-5,"delay_ms":0})"), "invalid value: integer `-5`, expected u32"},
      {refusal<SoundTone>(R"({"freq":440,"duration_ms":4294967296,"delay_ms":0})"),
       "invalid value: integer `4294967296`, expected u32"},
      {refusal<SoundTone>(R"({"freq":440,"duration_ms":"100","delay_ms":0})"),
       "invalid type: string \"100\", expected u32"},
      // Other values in place of the record.
      {refusal<Tag>("null"), "invalid type: null, expected struct Tag"},
      {refusal<Tag>("\"tag\""), "invalid type: string \"tag\", expected struct Tag"},
      // The array form.
      {refusal<Tag>(R"(["a","b"])"), "invalid length 2, expected struct Tag with 3 elements"},
      {refusal<Tag>(R"([null,"a","b","c"])"), "invalid length 4, expected fewer elements in array"},
      {refusal<Tag>(R"([null,1,"b"])"), "invalid type: integer `1`, expected a string"},
      {refusal<SoundTone>("[440,100]"), "invalid length 2, expected struct SoundTone with 5 elements"},
      {refusal<SoundTone>("[440,100,0,null,null,1]"), "invalid length 6, expected fewer elements in array"},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
  // The array form of a record decodes like the object form; null and absence are alike.
  EXPECT_EQ(round_trip<Tag>(R"([null,"a","#000000"])"), R"({"id":null,"name":"a","color":"#000000"})");
  EXPECT_EQ(round_trip<SoundTone>("[440,100,0]"),
            R"({"freq":440.0,"duration_ms":100,"delay_ms":0,"freq_end":null,"detune":null})");
  EXPECT_EQ(round_trip<Task>(R"({"project_id":1,"name":"t","hourly_rate":null})"),
            round_trip<Task>(R"({"project_id":1,"name":"t"})"));
}

// Rows that a test damages with SQL make the row reader fail with the library's texts.
TEST(Records, RowReaderTextsOnDamagedRows) {
  test::TempDir dir;
  Database db = Database::open((dir / "t.db").string());
  db.exec(
      "CREATE TABLE projects (id INTEGER PRIMARY KEY, client_id INTEGER, name TEXT, hourly_rate REAL, color TEXT,"
      " archived INTEGER, budget_hours REAL, budget_amount REAL, rounding_override INTEGER, notes TEXT, currency TEXT)");
  const char* select = "SELECT id, client_id, name, hourly_rate, color, archived, budget_hours, budget_amount,"
                       " rounding_override, notes, currency FROM projects";
  db.exec("INSERT INTO projects VALUES (1, NULL, 'P', 50, '#fff', 5, NULL, NULL, NULL, NULL, NULL)");
  auto projects = query_records<Project>(db, select);
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_TRUE(projects[0].archived);
  EXPECT_EQ(to_json(projects), R"([{"id":1,"client_id":null,"name":"P","hourly_rate":50.0,"color":"#fff","archived":true,"budget_hours":null,"budget_amount":null,"rounding_override":null,"notes":null,"currency":null}])");

  const std::pair<const char*, const char*> damages[] = {
      {"UPDATE projects SET archived = 'false'", "Invalid column type Text at index: 5, name: archived"},
      {"UPDATE projects SET color = NULL", "Invalid column type Null at index: 4, name: color"},
      {"UPDATE projects SET rounding_override = 2147483648", "Integer 2147483648 out of range at index 8"},
      {"UPDATE projects SET hourly_rate = x'00'", "Invalid column type Blob at index: 3, name: hourly_rate"},
      {"UPDATE projects SET client_id = 2.5", "Invalid column type Real at index: 1, name: client_id"},
  };
  for (const auto& [damage, text] : damages) {
    db.exec("DELETE FROM projects; INSERT INTO projects VALUES (1, NULL, 'P', 50, '#fff', 0, NULL, NULL, NULL, NULL, NULL)");
    db.exec(damage);
    try {
      query_records<Project>(db, select);
      ADD_FAILURE() << damage << " was read";
    } catch (const DbError& error) {
      EXPECT_STREQ(error.what(), text);
    }
  }
}

template <typename R>
std::string error_of(Database& db, const std::string& sql) {
  try {
    query_records<R>(db, sql);
  } catch (const std::logic_error& error) {
    return error.what();
  }
  return "(read)";
}

// The field table makes the statements: columns in field order, `id` never
// written, parameters named after the keys, a renamed column under its own name.
TEST(RecordSql, StatementsComeFromTheFieldTable) {
  EXPECT_EQ(select_sql<Tag>("ORDER BY name"), "SELECT id, name, color FROM tags ORDER BY name");
  EXPECT_EQ(column_list<Tag>("t."), "t.id, t.name, t.color");
  EXPECT_EQ(insert_sql<Tag>(), "INSERT INTO tags (name, color) VALUES (:name, :color)");
  EXPECT_EQ(update_sql<Tag>(), "UPDATE tags SET name = :name, color = :color WHERE id = :id");
  EXPECT_EQ(update_sql<Task>({"project_id"}),
            "UPDATE tasks SET name = :name, estimated_hours = :estimated_hours, hourly_rate = :hourly_rate WHERE id = :id");
  EXPECT_EQ(insert_sql<CalendarSource>({"last_synced"}),
            "INSERT INTO calendar_sources (name, type, url, sync_interval, enabled) "
            "VALUES (:name, :source_type, :url, :sync_interval, :enabled)");
}

// A SELECT whose columns are not the record's, in field order, is refused
// before any row is read, even when no row would come back.
TEST(RecordSql, ASelectInAnotherColumnOrderIsCaught) {
  test::App app;
  Database& db = app.db();
  db.exec("INSERT INTO tags (name, color) VALUES ('a', '#000000')");
  EXPECT_EQ(error_of<Tag>(db, "SELECT id, name, color FROM tags"), "(read)");
  EXPECT_EQ(error_of<Tag>(db, "SELECT id, color, name FROM tags"),
            "column 1 of the statement is `color`, but Tag reads `name` there");
  EXPECT_EQ(error_of<Tag>(db, "SELECT id, color, name FROM tags WHERE 0"),
            "column 1 of the statement is `color`, but Tag reads `name` there");
  EXPECT_EQ(error_of<Tag>(db, "SELECT id, name FROM tags"), "column 2 of the statement is ``, but Tag reads `color` there");
  EXPECT_EQ(error_of<Tag>(db, "SELECT id, name AS label, color FROM tags"),
            "column 1 of the statement is `label`, but Tag reads `name` there");
  // A renamed column is read under its own name.
  EXPECT_EQ(error_of<CalendarSource>(db, "SELECT id, name, type AS source_type, url, last_synced, sync_interval, "
                                         "enabled FROM calendar_sources"),
            "column 2 of the statement is `source_type`, but CalendarSource reads `type` there");
}

// Every parameter is bound by its name; one that names no field is a fault.
TEST(RecordSql, BindsParametersByName) {
  test::App app;
  Database& db = app.db();
  Tag tag{std::nullopt, "n", "#123456"};
  Statement reversed = db.prepare("INSERT INTO tags (color, name) VALUES (:color, :name)");
  bind_record(reversed, tag);
  reversed.execute();
  EXPECT_EQ(test::rows(db, "SELECT name, color FROM tags"), "n,#123456");
  for (const char* sql : {"INSERT INTO tags (name, color) VALUES (:name, :colour)",
                          "INSERT INTO tags (name, color) VALUES (:name, ?2)"}) {
    Statement stmt = db.prepare(sql);
    EXPECT_THROW(bind_record(stmt, tag), std::logic_error) << sql;
  }
}

// Each stored record's statements fit the real schema, and a record written
// through them reads back the same (a renamed column included).
TEST(RecordSql, EveryStoredRecordFitsItsTable) {
  test::App app;
  Database& db = app.db();
  auto check = [&](auto record) {
    using R = decltype(record);
    EXPECT_NO_THROW(db.prepare(insert_sql<R>())) << RecordInfo<R>::name;
    if constexpr (requires(R r) { r.id; }) {
      EXPECT_NO_THROW(db.prepare(update_sql<R>())) << RecordInfo<R>::name;
    }
    EXPECT_NO_THROW(query_records<R>(db, select_sql<R>("WHERE 0"))) << RecordInfo<R>::name;
  };
  std::apply([&](auto... records) { (check(records), ...); },
             std::tuple<Client, Project, Task, Tag, TimeEntry, Favorite, RecurringEntry, TimesheetLock, Invoice,
                        InvoiceItem, InvoicePayment, Expense, RecurringInvoice, TrackedApp, TimelineEvent,
                        CalendarSource, CalendarEvent, EntryTag, EntryTemplate, TimesheetRow, Setting>{});

  auto source = std::get<CalendarSource>(decode_record<CalendarSource>(parse_json(
      R"({"id":9,"name":"Work","source_type":"ics","url":"https://x","last_synced":"t","sync_interval":15,"enabled":0})")));
  const int64_t id = insert_record(db, source);
  source.id = id;
  EXPECT_EQ(to_json(query_records<CalendarSource>(db, select_sql<CalendarSource>("WHERE id = ?1"), id)),
            "[" + to_json(source) + "]");
  source.source_type = "caldav";
  EXPECT_EQ(update_record(db, source), 1);
  EXPECT_EQ(test::rows(db, "SELECT type FROM calendar_sources"), "caldav");
}

// Hand-built objects must list their keys in ascending byte order.
TEST(SortedObject, AKeyOutOfOrderIsAFault) {
  JsonWriter w;
  SortedObject(w).field("a", int64_t{1}).field("b", std::optional<std::string>{}).field("b_", std::string("x")).end();
  EXPECT_EQ(w.text(), R"({"a":1,"b":null,"b_":"x"})");
  for (const auto& [first, second] : {std::pair{"b", "a"}, {"a", "a"}, {"project_name", "project_id"}}) {
    JsonWriter out;
    SortedObject object(out);
    object.field(first, int64_t{1});
    EXPECT_THROW(object.field(second, int64_t{2}), std::logic_error) << first << " then " << second;
  }
}

}  // namespace
}  // namespace hw
