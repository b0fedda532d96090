// The export, the backup files and their listing and deletion, through the
// real dispatcher (and the headless runner where a time zone or a killed
// process matters).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/backup_document.h"
#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using test::err;
using test::ok;

std::string quoted(const std::string& text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string dir_arg(const fs::path& dir) { return R"({"backupDir":)" + quoted(dir.string()) + "}"; }

// The names in a folder, sorted, joined by ",".
std::string names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// TZ set for this process (and the runners it starts) while the object lives.
class ScopedTz {
 public:
  explicit ScopedTz(const std::string& tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz.c_str(), 1);
    tzset();
  }
  ~ScopedTz() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

std::string local_date_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return date;
}

const std::vector<std::string> kTables = {
    "calendar_events", "calendar_sources", "clients",          "entry_tags",         "entry_templates",
    "expenses",        "favorites",        "invoice_items",    "invoice_payments",   "invoices",
    "projects",        "recurring_entries", "recurring_invoices", "settings",         "tags",
    "tasks",           "time_entries",     "timeline_events",  "timesheet_locks",    "timesheet_rows",
    "tracked_apps"};

TEST(BackupDocument, FreshDatabaseHoldsEveryTableAndTheSeededSettings) {
  test::App app;
  const std::string text = app.ok_call("export_data");
  const auto doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, rows] : doc.items()) {
    keys.push_back(key);
    if (key != "settings") {
      EXPECT_EQ(rows, nlohmann::ordered_json::array()) << key;
    }
  }
  EXPECT_EQ(keys, kTables);
  ASSERT_EQ(doc.at("settings").size(), 18u);
  for (const auto& row : doc.at("settings")) {
    std::vector<std::string> row_keys;
    for (const auto& [key, value] : row.items()) row_keys.push_back(key);
    EXPECT_EQ(row_keys, (std::vector<std::string>{"key", "value"}));
  }
  const std::string head =
      R"({"calendar_events":[],"calendar_sources":[],"clients":[],"entry_tags":[],"entry_templates":[],)"
      R"("expenses":[],"favorites":[],"invoice_items":[],"invoice_payments":[],"invoices":[],"projects":[],)"
      R"("recurring_entries":[],"recurring_invoices":[],"settings":[{"key":)";
  const std::string tail = R"(}],"tags":[],"tasks":[],"time_entries":[],"timeline_events":[],"timesheet_locks":[],)"
                           R"("timesheet_rows":[],"tracked_apps":[]})";
  EXPECT_EQ(text.substr(0, head.size()), head);
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Rows as stored: flags as integers, rates as floats, NULL cells as null, the
// calendar type under "source_type", every row's keys in byte order.
TEST(BackupDocument, RowsKeepStoredValues) {
  test::App app;
  app.db().exec(
      "INSERT INTO clients (id, name, email) VALUES (3, 'Café \"Ünïcode\"', NULL);"
      "INSERT INTO projects (id, client_id, name, hourly_rate, color, archived, rounding_override) "
      "  VALUES (4, 3, 'P', 50, '#123456', 1, 15);"
      "INSERT INTO calendar_sources (id, name, type, url, sync_interval, enabled) "
      "  VALUES (2, 'Cal', 'ics', 'u', NULL, 1);"
      "INSERT INTO expenses (id, project_id, amount, date, invoiced) VALUES (5, 4, 12.25, '2025-03-07', NULL);"
      "INSERT INTO settings (key, value) VALUES ('zz_empty', NULL);");
  const std::string text = app.ok_call("export_data");
  for (const std::string part : {
           R"("clients":[{"address":null,"company":null,"currency":null,"email":null,"id":3,)"
           R"("name":"Café \"Ünïcode\"","notes":null,"payment_terms":null,"phone":null,"tax_id":null}])",
           R"("projects":[{"archived":1,"budget_amount":null,"budget_hours":null,"client_id":3,"color":"#123456",)"
           R"("currency":null,"hourly_rate":50.0,"id":4,"name":"P","notes":null,"rounding_override":15}])",
           R"("calendar_sources":[{"enabled":1,"id":2,"last_synced":null,"name":"Cal","source_type":"ics",)"
           R"("sync_interval":null,"url":"u"}])",
           R"("expenses":[{"amount":12.25,"category":"other","client_id":null,"date":"2025-03-07",)"
           R"("description":null,"id":5,"invoice_id":null,"invoiced":null,"project_id":4,"receipt_path":null}])",
           R"({"key":"zz_empty","value":null}])",
       }) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin " << text;
  }
  EXPECT_EQ(text.find(R"("type")"), std::string::npos);
}

// A stored value that its column's kind refuses fails the whole export with the
// database's text, the index counted in the table's column list; no backup file
// is left behind either.
TEST(BackupDocument, RefusedValuesFailTheWholeDocument) {
  const struct {
    std::string sql, error;
  } cases[] = {
      {"UPDATE time_entries SET duration = 'x' WHERE id = 1", "Invalid column type Text at index: 6, name: duration"},
      {"UPDATE time_entries SET description = CAST(X'C3' AS TEXT) WHERE id = 3",
       "Conversion error from type Text at index: 3, incomplete utf-8 byte sequence from index 0"},
      {"UPDATE projects SET hourly_rate = 'fifty' WHERE id = 1",
       "Invalid column type Text at index: 3, name: hourly_rate"},
      {"UPDATE tags SET name = X'00' WHERE id = 1", "Invalid column type Blob at index: 1, name: name"},
  };
  test::App app;
  test::World world(app.db());
  test::TempDir folder;
  ASSERT_TRUE(app.call("export_data").ok);
  for (const auto& c : cases) {
    app.db().exec("BEGIN; " + c.sql);  // undone after the calls, which only read
    EXPECT_EQ(app.call("export_data"), err(c.error)) << c.sql;
    EXPECT_EQ(app.call("auto_backup", dir_arg(folder.path())), err(c.error)) << c.sql;
    EXPECT_EQ(names_in(folder.path()), "") << c.sql;
    app.db().exec("ROLLBACK");
  }
}

// The Data tab's export: only a path chosen in a save dialog, written as the
// page writes the export's answer (JSON.stringify(document, null, 2)): the
// pretty layout, with numbers as JavaScript writes them.
TEST(ExportDataFile, WritesAChosenPathAsThePageWritesTheDocument) {
  test::App app;
  app.db().exec(
      "INSERT INTO projects (id, name, hourly_rate, color, budget_hours, budget_amount) "
      "  VALUES (4, 'P', 50, '#123456', 1e21, 0.000001);"
      "INSERT INTO time_entries (project_id, start_time, duration) VALUES (4, '2025-03-07T09:00:00', 9007199254740993);"
      "INSERT INTO tags (name) VALUES ('Tab	\"q\" ✓');");
  test::TempDir folder;
  const std::string path = (folder.path() / "out.json").string();
  const std::string args = R"({"path":)" + quoted(path) + "}";
  EXPECT_EQ(app.call("export_data_file", args),
            err("Not allowed to write " + path + ": only a file chosen in a save dialog can be written"));
  EXPECT_EQ(names_in(folder.path()), "");

  app.windows.chosen_to_write.insert(path);
  EXPECT_EQ(app.call("export_data_file", args), ok("null"));
  std::string pretty;
  exchange::write_backup_document(app.db(), exchange::Layout::Pretty, pretty);
  for (const auto& [backup, page] : std::vector<std::pair<std::string, std::string>>{
           {"\"hourly_rate\": 50.0,", "\"hourly_rate\": 50,"},
           {"\"budget_amount\": 1e-6,", "\"budget_amount\": 0.000001,"},
           {"\"budget_hours\": 1e+21,", "\"budget_hours\": 1e+21,"},
           {"\"duration\": 9007199254740993,", "\"duration\": 9007199254740992,"},
       }) {
    const auto at = pretty.find(backup);
    ASSERT_NE(at, std::string::npos) << backup;
    pretty.replace(at, backup.size(), page);
  }
  EXPECT_EQ(test::read_file(path), pretty);

  // A value the export refuses leaves the earlier file as it was.
  app.db().exec("UPDATE projects SET hourly_rate = 'fifty'");
  EXPECT_EQ(app.call("export_data_file", args), err("Invalid column type Text at index: 3, name: hourly_rate"));
  EXPECT_EQ(test::read_file(path), pretty);
  EXPECT_EQ(names_in(folder.path()), "out.json");
}

// Each time zone writes its own local date into the name; the file is the same
// object as the export, in the pretty layout, replaced by a second backup of the day.
TEST(AutoBackup, WritesTodaysFileInTheLocalDate) {
  for (const std::string tz : {"Pacific/Auckland", "America/Los_Angeles"}) {
    ScopedTz zone(tz);
    test::TempDir folder;
    test::Runner runner;
    ASSERT_TRUE(runner.call("list_backup_files", dir_arg(folder.path())).ok);
    {
      Database db = Database::open((runner.data_dir() / "timetracker.db").string());
      db.exec(
          "INSERT INTO projects (name, hourly_rate) VALUES ('P', 50);"
          "INSERT INTO tags (name) VALUES ('Café ✓');");
    }
    const std::string before = local_date_now();
    const test::Reply answer = runner.call("auto_backup", dir_arg(folder.path()));
    const std::string after = local_date_now();
    const std::string name = "hourwick-backup-" + before + ".json";
    if (before != after) continue;  // midnight passed during the call
    const fs::path file = folder.path() / name;
    EXPECT_EQ(answer, ok(quoted(file.string()))) << tz;

    const std::string text = test::read_file(file);
    const test::Reply exported = runner.call("export_data");
    ASSERT_TRUE(exported.ok);
    EXPECT_EQ(parse_json(text), parse_json(exported.text)) << tz;
    const std::string head = "{\n  \"calendar_events\": [],\n  \"calendar_sources\": [],\n  \"clients\": [],\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("      \"hourly_rate\": 50.0,\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"tags\": [\n    {\n      \"color\": \"#6B7280\",\n      \"id\": 1,\n"
                        "      \"name\": \"Café ✓\"\n    }\n  ],\n  \"tasks\": [],\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.back(), '}');

    // A trailing "/" makes no difference; the day keeps one file.
    EXPECT_EQ(runner.call("auto_backup", dir_arg(folder.path().string() + "/")), ok(quoted(file.string())));
    EXPECT_EQ(names_in(folder.path()), name);

    EXPECT_EQ(runner.call("auto_backup", dir_arg(folder / "missing")), err("No such file or directory (os error 2)"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
  }
}

// A backup that fails while its document is written leaves the day's earlier
// file byte for byte as it was, and no partial file behind.
TEST(AutoBackup, FailedWriteKeepsTheEarlierFile) {
  test::App app;
  test::TempDir folder;
  const test::Reply first = app.call("auto_backup", dir_arg(folder.path()));
  ASSERT_TRUE(first.ok);
  const fs::path file = parse_json(first.text).get<std::string>();
  const std::string name = file.filename().string();
  const std::string earlier = test::read_file(file);
  app.db().exec(
      "INSERT INTO projects (id, name) VALUES (1, 'P');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO time_entries (project_id, description, start_time, duration) "
      "SELECT 1, 'entry number ' || i, '2025-03-07T09:00:00.000Z', i FROM n;");

  // A file size limit below the new document's size: the write fails part-way.
  {
    struct rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 200 * 1024;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const test::Reply answer = app.call("auto_backup", dir_arg(folder.path()));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(answer, err("File too large (os error 27)"));
    EXPECT_EQ(test::read_file(file), earlier);
    EXPECT_EQ(names_in(folder.path()), name);
  }

  // A value that the last table's column refuses, after everything else was written.
  app.db().exec("INSERT INTO tracked_apps (project_id, exe_name, display_name) VALUES (1, 'code', X'01')");
  EXPECT_EQ(app.call("auto_backup", dir_arg(folder.path())),
            err("Invalid column type Blob at index: 4, name: display_name"));
  EXPECT_EQ(test::read_file(file), earlier);
  EXPECT_EQ(names_in(folder.path()), name);

  app.db().exec("DELETE FROM tracked_apps");
  EXPECT_EQ(app.call("auto_backup", dir_arg(folder.path())), first);
  EXPECT_EQ(parse_json(test::read_file(file)).at("time_entries").size(), 3000u);
}

// A runner killed while it writes a large backup: the earlier file stays as it
// was, the partial file is never listed, and the next backup clears it away.
TEST(AutoBackup, KilledWhileWritingKeepsTheEarlierFile) {
  test::TempDir folder;
  test::Runner runner;
  const test::Reply first = runner.call("auto_backup", dir_arg(folder.path()));
  ASSERT_TRUE(first.ok);
  const fs::path file = parse_json(first.text).get<std::string>();
  const std::string earlier = test::read_file(file);
  {
    Database db = Database::open((runner.data_dir() / "timetracker.db").string());
    db.exec(
        "INSERT INTO projects (id, name) VALUES (1, 'P');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO time_entries (project_id, description, start_time, end_time, duration) "
        "SELECT 1, printf('%0100d', i), '2025-03-07T09:00:00.000Z', '2025-03-07T10:00:00.000Z', i FROM n;");
  }
  runner.send(R"(["auto_backup",)" + dir_arg(folder.path()) + "]");
  bool writing = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      std::error_code ec;
      if (entry.path().filename().string().starts_with(".") && fs::file_size(entry.path(), ec) > 0) writing = true;
    }
    if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  runner.kill();
  ASSERT_TRUE(writing) << "the backup never started writing";
  EXPECT_EQ(test::read_file(file), earlier);

  test::Runner again(runner.data_dir());
  const test::Reply listed = again.call("list_backup_files", dir_arg(folder.path()));
  ASSERT_TRUE(listed.ok);
  ASSERT_EQ(parse_json(listed.text).size(), 1u);
  EXPECT_EQ(parse_json(listed.text)[0].at("size"), earlier.size());

  EXPECT_EQ(again.call("auto_backup", dir_arg(folder.path())), first);
  EXPECT_EQ(names_in(folder.path()), file.filename().string());
}

TEST(ListBackupFiles, ListsBackupNamesNewestFirst) {
  test::App app;
  test::TempDir folder;
  const struct {
    std::string name;
    time_t modified;
  } files[] = {{"hourwick-backup-2025-03-07.JSON", 1741400000}, {"notes.json", 1741400000},
               {"hourwick-backup-x.json", 1741305600},         {"hourwick-backup-2025-03-08.json", 1741400000},
               {"hourwick-backup-2025-03-09.json", 1741500000}, {".hourwick-backup-2025-03-09.json.partial-1", 1741600000}};
  for (const auto& f : files) {
    test::write_file(folder / f.name, "12345");
    const timespec times[2] = {{f.modified, 0}, {f.modified, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / f.name).c_str(), times, 0), 0);
  }
  auto info = [&](const std::string& name, time_t modified) {
    return R"({"modified":)" + std::to_string(modified) + R"(,"name":")" + name + R"(","path":)" +
           quoted((folder / name).string()) + R"(,"size":5})";
  };
  EXPECT_EQ(app.call("list_backup_files", dir_arg(folder.path())),
            ok("[" + info("hourwick-backup-2025-03-09.json", 1741500000) + "," +
               info("hourwick-backup-2025-03-08.json", 1741400000) + "," +
               info("hourwick-backup-x.json", 1741305600) + "]"));

  EXPECT_EQ(app.call("list_backup_files", dir_arg(folder / "missing")), ok("[]"));
  EXPECT_EQ(app.call("list_backup_files", dir_arg(folder / "notes.json")), err("Not a directory (os error 20)"));
}

// Only a regular file with a backup's name directly inside the backup folder
// that the settings name is deleted; anything else is refused with its path and
// left in place, and what is refused for being no file is not listed either.
TEST(DeleteBackupFile, DeletesOnlyBackupsOfTheBackupFolder) {
  test::App app;
  test::TempDir root;
  const fs::path folder = root / "backups", elsewhere = root / "elsewhere", linked = root / "linked";
  fs::create_directories(folder);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, linked);
  const std::string name = "hourwick-backup-2024-01-01.json";
  const fs::path backup = folder / name, other = elsewhere / name;
  const fs::path directory = folder / "hourwick-backup-2025-03-08.json";
  const fs::path link = folder / "hourwick-backup-2025-03-09.json";
  const fs::path notes = folder / "notes.json";
  const fs::path database = app.data_dir() / "data" / "timetracker.db";
  for (const fs::path& file : {backup, other, notes}) test::write_file(file, "{}");
  fs::create_directory(directory);
  fs::create_symlink(backup, link);
  ASSERT_TRUE(fs::exists(database));
  auto call = [&](const std::string& path) { return app.call("delete_backup_file", R"({"path":)" + quoted(path) + "}"); };
  auto refusal = [](const std::string& path, const std::string& why) { return err("Refused to delete " + path + ": " + why); };

  // No backup folder set: nothing is deleted.
  EXPECT_EQ(call(backup.string()), refusal(backup.string(), "no backup folder is set"));
  app.db().execute("INSERT INTO settings (key, value) VALUES ('backup_path', ?1)", folder.string());

  const std::string outside = "not a file of the backup folder " + folder.string();
  const std::string through_parent = (folder / ".." / "elsewhere" / name).string();
  const std::string relative = fs::relative(backup, fs::current_path()).string();
  const struct {
    std::string path, error;
  } refused[] = {
      {through_parent, outside},
      {(linked / name).string(), outside},
      {relative, "not a path from the root folder"},
      {name, "not a path from the root folder"},
      {directory.string(), "not a regular file"},
      {link.string(), "a symbolic link, not a backup file"},
      {notes.string(), "not a backup file (hourwick-backup-*.json)"},
      {database.string(), "not a backup file (hourwick-backup-*.json)"},
  };
  for (const auto& r : refused) EXPECT_EQ(call(r.path), refusal(r.path, r.error));
  for (const fs::path& kept : {backup, other, directory, link, notes, database}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
  }
  // The listing holds only what a delete would take: no folder, no link.
  const Json listed = parse_json(app.ok_call("list_backup_files", dir_arg(folder)));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].at("path"), backup.string());

  EXPECT_EQ(call(backup.string()), ok("null"));
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(call(backup.string()), err("No such file or directory (os error 2)"));
  // The folder set with a trailing "/", the file named through ".": the same folder.
  test::write_file(backup, "{}");
  app.db().execute("UPDATE settings SET value = ?1 WHERE key = 'backup_path'", folder.string() + "/");
  EXPECT_EQ(call((root / "backups" / "." / name).string()), ok("null"));
}

}  // namespace
}  // namespace hw
