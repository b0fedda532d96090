// The records that pass between the pages and the native side, each with its
// fields in declaration order (the order they are written and read in) and,
// when it is stored, its table: every table of the schema has its record here,
// whose field table, with the columns it lists as stored_only, is the one
// description of the table's columns (a test of the schema holds it to the
// statements that create the tables).
// An optional flag or number that a command may be sent without (`billable`,
// `enabled`, `invoiced`, `sync_interval`) is stored as the value that a restored
// row without it takes (.absent_as), never as NULL, so that a backup brings back
// what the commands stored, and every reader reads one value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/stored_table.h"

namespace hw {

// The longest duration stored, in seconds: 100 years of 365.25 days. Below it
// no sum of a database's durations can leave 64 bits.
inline constexpr int64_t kLongestDuration = 3'155'760'000;

using OptInt = std::optional<int64_t>;
using OptText = std::optional<std::string>;
using OptNumber = std::optional<double>;
// A figure of an invoice or of its line: required when decoded, read as null
// from a row that holds NULL there (their columns admit it).
using Amount = Nullable<double>;

// ---- Clients and projects ----

struct Client {
  OptInt id;
  std::string name;
  OptText email, address, company, phone, tax_id, payment_terms, notes, currency;
};
template <>
struct RecordInfo<Client> {
  static constexpr std::string_view name = "Client";
  static constexpr std::string_view table = "clients";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &Client::id}, Field{"name", &Client::name}.not_blank("Client name"), Field{"email", &Client::email},
      Field{"address", &Client::address}, Field{"company", &Client::company}, Field{"phone", &Client::phone},
      Field{"tax_id", &Client::tax_id}, Field{"payment_terms", &Client::payment_terms},
      Field{"notes", &Client::notes}, Field{"currency", &Client::currency});
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text}};
};

struct Project {
  OptInt id;
  OptInt client_id;
  std::string name;
  double hourly_rate = 0;
  std::string color;
  bool archived = false;
  OptNumber budget_hours, budget_amount;
  std::optional<int32_t> rounding_override;
  OptText notes, currency;
};
template <>
struct RecordInfo<Project> {
  static constexpr std::string_view name = "Project";
  static constexpr std::string_view table = "projects";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &Project::id}, Field{"client_id", &Project::client_id}.refers_to("clients"), Field{"name", &Project::name}.not_blank("Project name"),
      Field{"hourly_rate", &Project::hourly_rate}, Field{"color", &Project::color},
      Field{"archived", &Project::archived}, Field{"budget_hours", &Project::budget_hours},
      Field{"budget_amount", &Project::budget_amount}, Field{"rounding_override", &Project::rounding_override},
      Field{"notes", &Project::notes}, Field{"currency", &Project::currency});
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text},
                                             StoredColumn{"timeline_override", ColumnType::Text}};
};

struct Task {
  OptInt id;
  int64_t project_id = 0;
  std::string name;
  OptNumber estimated_hours, hourly_rate;
};
template <>
struct RecordInfo<Task> {
  static constexpr std::string_view name = "Task";
  static constexpr std::string_view table = "tasks";
  static constexpr auto fields =
      std::make_tuple(Field{"id", &Task::id}, Field{"project_id", &Task::project_id}.refers_to("projects"), Field{"name", &Task::name}.not_blank("Task name"),
                      Field{"estimated_hours", &Task::estimated_hours}, Field{"hourly_rate", &Task::hourly_rate});
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text}};
};

struct Tag {
  OptInt id;
  std::string name;
  std::string color;
};
template <>
struct RecordInfo<Tag> {
  static constexpr std::string_view name = "Tag";
  static constexpr std::string_view table = "tags";
  static constexpr auto fields =
      std::make_tuple(Field{"id", &Tag::id}, Field{"name", &Tag::name}.not_blank("Tag name"), Field{"color", &Tag::color});
};

// A time entry's link to one of its tags.
struct EntryTag {
  int64_t entry_id = 0;
  int64_t tag_id = 0;
};
template <>
struct RecordInfo<EntryTag> {
  static constexpr std::string_view name = "EntryTag";
  static constexpr std::string_view table = "entry_tags";
  static constexpr auto fields = std::make_tuple(Field{"entry_id", &EntryTag::entry_id}.refers_to("time_entries"),
                                                 Field{"tag_id", &EntryTag::tag_id}.refers_to("tags"));
};

// ---- Time tracking ----

struct TimeEntry {
  OptInt id;
  int64_t project_id = 0;
  OptInt task_id;
  OptText description;
  std::string start_time;
  OptText end_time;
  int64_t duration = 0;
  OptInt billable;
};
template <>
struct RecordInfo<TimeEntry> {
  static constexpr std::string_view name = "TimeEntry";
  static constexpr std::string_view table = "time_entries";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &TimeEntry::id}, Field{"project_id", &TimeEntry::project_id}.refers_to("projects"), Field{"task_id", &TimeEntry::task_id}.refers_to("tasks"),
      Field{"description", &TimeEntry::description}, Field{"start_time", &TimeEntry::start_time},
      Field{"end_time", &TimeEntry::end_time}, Field{"duration", &TimeEntry::duration}.within(0, kLongestDuration),
      Field{"billable", &TimeEntry::billable}.absent_as(1));
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text}};
};

struct Favorite {
  OptInt id;
  int64_t project_id = 0;
  OptInt task_id;
  OptText description;
  int32_t sort_order = 0;
};
template <>
struct RecordInfo<Favorite> {
  static constexpr std::string_view name = "Favorite";
  static constexpr std::string_view table = "favorites";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &Favorite::id}, Field{"project_id", &Favorite::project_id}.refers_to("projects"), Field{"task_id", &Favorite::task_id}.refers_to("tasks"),
      Field{"description", &Favorite::description}, Field{"sort_order", &Favorite::sort_order});
};

struct RecurringEntry {
  OptInt id;
  int64_t project_id = 0;
  OptInt task_id;
  OptText description;
  int64_t duration = 0;
  std::string recurrence_rule;
  // Required when decoded; a NULL an earlier restore stored reads as null.
  Nullable<std::string> time_of_day;
  Nullable<std::string> mode;
  OptInt enabled;
  OptText last_triggered;
};
template <>
struct RecordInfo<RecurringEntry> {
  static constexpr std::string_view name = "RecurringEntry";
  static constexpr std::string_view table = "recurring_entries";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &RecurringEntry::id}, Field{"project_id", &RecurringEntry::project_id}.refers_to("projects"),
      Field{"task_id", &RecurringEntry::task_id}.refers_to("tasks"), Field{"description", &RecurringEntry::description},
      Field{"duration", &RecurringEntry::duration}.within(0, kLongestDuration), Field{"recurrence_rule", &RecurringEntry::recurrence_rule}.not_blank("Recurrence rule"),
      Field{"time_of_day", &RecurringEntry::time_of_day}, Field{"mode", &RecurringEntry::mode},
      Field{"enabled", &RecurringEntry::enabled}.int32_column().absent_as(1), Field{"last_triggered", &RecurringEntry::last_triggered});
  // Carried by backups: the list is in creation order.
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text, true}};
};

struct TimesheetLock {
  int64_t id = 0;
  std::string week_start;
  OptText status;
  OptText locked_at;
};
template <>
struct RecordInfo<TimesheetLock> {
  static constexpr std::string_view name = "TimesheetLock";
  static constexpr std::string_view table = "timesheet_locks";
  static constexpr auto fields =
      std::make_tuple(Field{"id", &TimesheetLock::id}, Field{"week_start", &TimesheetLock::week_start},
                      Field{"status", &TimesheetLock::status}, Field{"locked_at", &TimesheetLock::locked_at});
};

struct EntryTemplate {
  OptInt id;
  std::string name;
  int64_t project_id = 0;
  OptInt task_id;
  OptText description;
  int64_t duration = 0;
  int64_t billable = 1;
  std::string created_at;
};
template <>
struct RecordInfo<EntryTemplate> {
  static constexpr std::string_view name = "EntryTemplate";
  static constexpr std::string_view table = "entry_templates";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &EntryTemplate::id}, Field{"name", &EntryTemplate::name},
      Field{"project_id", &EntryTemplate::project_id}.refers_to("projects"),
      Field{"task_id", &EntryTemplate::task_id}.refers_to("tasks"),
      Field{"description", &EntryTemplate::description}, Field{"duration", &EntryTemplate::duration}.within(0, kLongestDuration),
      Field{"billable", &EntryTemplate::billable}.int32_column(), Field{"created_at", &EntryTemplate::created_at});
};

// One saved row of a week's timesheet layout.
struct TimesheetRow {
  OptInt id;
  std::string week_start;
  int64_t project_id = 0;
  OptInt task_id;
  int64_t sort_order = 0;
};
template <>
struct RecordInfo<TimesheetRow> {
  static constexpr std::string_view name = "TimesheetRow";
  static constexpr std::string_view table = "timesheet_rows";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &TimesheetRow::id}, Field{"week_start", &TimesheetRow::week_start},
      Field{"project_id", &TimesheetRow::project_id}.refers_to("projects"),
      Field{"task_id", &TimesheetRow::task_id}.refers_to("tasks"),
      Field{"sort_order", &TimesheetRow::sort_order}.int32_column());
};

// ---- Invoicing and expenses ----

struct Invoice {
  OptInt id;
  int64_t client_id = 0;
  std::string invoice_number;
  std::string date;
  OptText due_date;
  Amount subtotal = 0.0, tax_rate = 0.0, tax_amount = 0.0, discount = 0.0, total = 0.0;
  OptText notes;
  std::string status;
  OptText template_id;
};
template <>
struct RecordInfo<Invoice> {
  static constexpr std::string_view name = "Invoice";
  static constexpr std::string_view table = "invoices";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &Invoice::id}, Field{"client_id", &Invoice::client_id}.refers_to("clients"),
      Field{"invoice_number", &Invoice::invoice_number}, Field{"date", &Invoice::date},
      Field{"due_date", &Invoice::due_date}, Field{"subtotal", &Invoice::subtotal},
      Field{"tax_rate", &Invoice::tax_rate}, Field{"tax_amount", &Invoice::tax_amount},
      Field{"discount", &Invoice::discount}, Field{"total", &Invoice::total}, Field{"notes", &Invoice::notes},
      Field{"status", &Invoice::status}, Field{"template_id", &Invoice::template_id});
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text}};
};

struct InvoiceItem {
  OptInt id;
  int64_t invoice_id = 0;
  std::string description;
  Amount quantity = 0.0, rate = 0.0, amount = 0.0;
  OptInt time_entry_id;
};
template <>
struct RecordInfo<InvoiceItem> {
  static constexpr std::string_view name = "InvoiceItem";
  static constexpr std::string_view table = "invoice_items";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &InvoiceItem::id}, Field{"invoice_id", &InvoiceItem::invoice_id}.refers_to("invoices"),
      Field{"description", &InvoiceItem::description}, Field{"quantity", &InvoiceItem::quantity},
      Field{"rate", &InvoiceItem::rate}, Field{"amount", &InvoiceItem::amount},
      Field{"time_entry_id", &InvoiceItem::time_entry_id}.refers_to("time_entries"));
};

struct InvoicePayment {
  OptInt id;
  int64_t invoice_id = 0;
  double amount = 0;
  std::string date;
  OptText method, notes;
};
template <>
struct RecordInfo<InvoicePayment> {
  static constexpr std::string_view name = "InvoicePayment";
  static constexpr std::string_view table = "invoice_payments";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &InvoicePayment::id}, Field{"invoice_id", &InvoicePayment::invoice_id}.refers_to("invoices"),
      Field{"amount", &InvoicePayment::amount}, Field{"date", &InvoicePayment::date}.not_blank("Payment date"),
      Field{"method", &InvoicePayment::method}, Field{"notes", &InvoicePayment::notes});
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text, true}};
};

struct Expense {
  OptInt id;
  int64_t project_id = 0;
  OptInt client_id;
  Nullable<std::string> category;  // required when decoded; a NULL an earlier restore stored reads as null
  OptText description;
  double amount = 0;
  std::string date;
  OptText receipt_path;
  OptInt invoiced;
};
template <>
struct RecordInfo<Expense> {
  static constexpr std::string_view name = "Expense";
  static constexpr std::string_view table = "expenses";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &Expense::id}, Field{"project_id", &Expense::project_id}.refers_to("projects"), Field{"client_id", &Expense::client_id}.refers_to("clients"),
      Field{"category", &Expense::category}, Field{"description", &Expense::description},
      Field{"amount", &Expense::amount}, Field{"date", &Expense::date}.not_blank("Expense date"),
      Field{"receipt_path", &Expense::receipt_path}, Field{"invoiced", &Expense::invoiced}.int32_column().absent_as(0));
  // invoice_id: the invoice that billed the expense; its delete frees the expense.
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text},
                                             StoredColumn{"invoice_id", ColumnType::Integer, true, "invoices"}};
};

struct RecurringInvoice {
  OptInt id;
  int64_t client_id = 0;
  OptText template_id;
  std::string line_items_json;
  double tax_rate = 0, discount = 0;
  OptText notes;
  std::string recurrence_rule;
  std::string next_due_date;
  OptInt enabled;
};
template <>
struct RecordInfo<RecurringInvoice> {
  static constexpr std::string_view name = "RecurringInvoice";
  static constexpr std::string_view table = "recurring_invoices";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &RecurringInvoice::id}, Field{"client_id", &RecurringInvoice::client_id}.refers_to("clients"),
      Field{"template_id", &RecurringInvoice::template_id},
      Field{"line_items_json", &RecurringInvoice::line_items_json}, Field{"tax_rate", &RecurringInvoice::tax_rate},
      Field{"discount", &RecurringInvoice::discount}, Field{"notes", &RecurringInvoice::notes},
      Field{"recurrence_rule", &RecurringInvoice::recurrence_rule}.not_blank("Recurrence rule"),
      Field{"next_due_date", &RecurringInvoice::next_due_date}.not_blank("Next due date"), Field{"enabled", &RecurringInvoice::enabled}.int32_column().absent_as(1));
  // due_day: the day of the month the schedule was given, which it keeps when
  // a shorter month puts one invoice on its last day.
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text, true},
                                             StoredColumn{"due_day", ColumnType::Integer, true}};
};

// ---- Calendar and activity capture ----

struct TrackedApp {
  OptInt id;
  int64_t project_id = 0;
  std::string exe_name;
  OptText exe_path, display_name;
};
template <>
struct RecordInfo<TrackedApp> {
  static constexpr std::string_view name = "TrackedApp";
  static constexpr std::string_view table = "tracked_apps";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &TrackedApp::id}, Field{"project_id", &TrackedApp::project_id}.refers_to("projects"),
      Field{"exe_name", &TrackedApp::exe_name}.not_blank("Executable name"), Field{"exe_path", &TrackedApp::exe_path},
      Field{"display_name", &TrackedApp::display_name});
};

struct TimelineEvent {
  OptInt id;
  int64_t project_id = 0;
  OptText exe_name, exe_path, window_title;
  std::string started_at;
  OptText ended_at;
  OptInt duration;
};
template <>
struct RecordInfo<TimelineEvent> {
  static constexpr std::string_view name = "TimelineEvent";
  static constexpr std::string_view table = "timeline_events";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &TimelineEvent::id}, Field{"project_id", &TimelineEvent::project_id}.refers_to("projects"),
      Field{"exe_name", &TimelineEvent::exe_name}, Field{"exe_path", &TimelineEvent::exe_path},
      Field{"window_title", &TimelineEvent::window_title}, Field{"started_at", &TimelineEvent::started_at}.not_blank("Start time"),
      Field{"ended_at", &TimelineEvent::ended_at}, Field{"duration", &TimelineEvent::duration}.within(0, kLongestDuration).absent_as(0));
};

// `source_type` is stored in the column `type`.
struct CalendarSource {
  OptInt id;
  std::string name;
  std::string source_type;
  OptText url, last_synced;
  OptInt sync_interval, enabled;
};
template <>
struct RecordInfo<CalendarSource> {
  static constexpr std::string_view name = "CalendarSource";
  static constexpr std::string_view table = "calendar_sources";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &CalendarSource::id}, Field{"name", &CalendarSource::name}.not_blank("Calendar source name"),
      Field{"source_type", &CalendarSource::source_type, "type"}, Field{"url", &CalendarSource::url},
      Field{"last_synced", &CalendarSource::last_synced}, Field{"sync_interval", &CalendarSource::sync_interval}.int32_column().absent_as(3600),
      Field{"enabled", &CalendarSource::enabled}.int32_column().absent_as(1));
  static constexpr std::array stored_only = {StoredColumn{"created_at", ColumnType::Text}};
};

struct CalendarEvent {
  int64_t id = 0;
  int64_t source_id = 0;
  OptText uid, summary, start_time, end_time;
  OptInt duration;
  OptText location, synced_at;
};
template <>
struct RecordInfo<CalendarEvent> {
  static constexpr std::string_view name = "CalendarEvent";
  static constexpr std::string_view table = "calendar_events";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &CalendarEvent::id}, Field{"source_id", &CalendarEvent::source_id}.refers_to("calendar_sources"), Field{"uid", &CalendarEvent::uid},
      Field{"summary", &CalendarEvent::summary}, Field{"start_time", &CalendarEvent::start_time},
      Field{"end_time", &CalendarEvent::end_time}, Field{"duration", &CalendarEvent::duration}.within(0, kLongestDuration),
      Field{"location", &CalendarEvent::location}, Field{"synced_at", &CalendarEvent::synced_at});
  static constexpr std::array stored_only = {StoredColumn{"description", ColumnType::Text}};
};

struct RunningApp {
  std::string exe_name;
  std::string exe_path;
  std::string title;
  std::string display_name;
  OptText icon;
};
template <>
struct RecordInfo<RunningApp> {
  static constexpr std::string_view name = "RunningApp";
  static constexpr auto fields = std::make_tuple(
      Field{"exe_name", &RunningApp::exe_name}, Field{"exe_path", &RunningApp::exe_path},
      Field{"title", &RunningApp::title}, Field{"display_name", &RunningApp::display_name},
      Field{"icon", &RunningApp::icon});
};

// ---- Invoice templates ----

struct InvoiceTemplateColors {
  std::string primary, secondary, background, headerBg, headerText, bodyText, tableHeaderBg, tableHeaderText,
      tableRowAlt, tableBorder, totalHighlight;
};
template <>
struct RecordInfo<InvoiceTemplateColors> {
  using C = InvoiceTemplateColors;
  static constexpr std::string_view name = "InvoiceTemplateColors";
  static constexpr auto fields = std::make_tuple(
      Field{"primary", &C::primary}, Field{"secondary", &C::secondary}, Field{"background", &C::background},
      Field{"headerBg", &C::headerBg}, Field{"headerText", &C::headerText}, Field{"bodyText", &C::bodyText},
      Field{"tableHeaderBg", &C::tableHeaderBg}, Field{"tableHeaderText", &C::tableHeaderText},
      Field{"tableRowAlt", &C::tableRowAlt}, Field{"tableBorder", &C::tableBorder},
      Field{"totalHighlight", &C::totalHighlight});
};

struct InvoiceTemplate {
  std::string id, name, layout, category, description;
  InvoiceTemplateColors colors;
};
template <>
struct RecordInfo<InvoiceTemplate> {
  static constexpr std::string_view name = "InvoiceTemplate";
  static constexpr auto fields = std::make_tuple(
      Field{"id", &InvoiceTemplate::id}, Field{"name", &InvoiceTemplate::name},
      Field{"layout", &InvoiceTemplate::layout}, Field{"category", &InvoiceTemplate::category},
      Field{"description", &InvoiceTemplate::description}, Field{"colors", &InvoiceTemplate::colors});
};

// ---- Settings ----

struct Setting {
  std::string key;
  OptText value;
};
template <>
struct RecordInfo<Setting> {
  static constexpr std::string_view name = "Setting";
  static constexpr std::string_view table = "settings";
  static constexpr auto fields = std::make_tuple(Field{"key", &Setting::key}, Field{"value", &Setting::value});
};

// ---- Sound ----

// One tone of a synthesised sound.
struct SoundTone {
  double freq = 0;
  uint32_t duration_ms = 0;
  uint32_t delay_ms = 0;
  OptNumber freq_end;
  OptNumber detune;
};
template <>
struct RecordInfo<SoundTone> {
  static constexpr std::string_view name = "SoundTone";
  static constexpr size_t min_elements = 3;  // freq_end and detune may be left out
  static constexpr auto fields = std::make_tuple(
      Field{"freq", &SoundTone::freq}, Field{"duration_ms", &SoundTone::duration_ms},
      Field{"delay_ms", &SoundTone::delay_ms}, Field{"freq_end", &SoundTone::freq_end},
      Field{"detune", &SoundTone::detune});
};

// The stored tables, one for each record that has a table, in the order the
// schema creates them.
const std::vector<TableInfo>& stored_tables();

}  // namespace hw
