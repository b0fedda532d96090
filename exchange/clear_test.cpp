// Clearing all data killed part-way, through the headless runner over a large
// file, and on a file system too small for its journal: all or nothing.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using test::err;
using test::ok;
using test::rows;

fs::path journal_of(const fs::path& data_dir) { return data_dir / "timetracker.db-journal"; }

std::string integrity(Database& db) { return rows(db, "PRAGMA integrity_check"); }

// Every table's row count.
std::map<std::string, std::string> table_counts(Database& db) {
  std::map<std::string, std::string> counts;
  Statement tables = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  while (tables.step()) counts[tables.get_text(0)] = rows(db, "SELECT COUNT(*) FROM " + tables.get_text(0));
  return counts;
}

// What a cleared file holds: the settings as they were, every other table empty.
std::map<std::string, std::string> cleared(std::map<std::string, std::string> counts) {
  for (auto& [table, count] : counts) {
    if (table != "settings") count = "0";
  }
  return counts;
}

// A data directory whose database holds the small world and `entries` more
// entries, each tagged, every tenth billed on an invoice line, with an activity
// event for each.
void fill_for_clearing(const fs::path& data_dir, int entries) {
  {
    test::Runner runner(data_dir);
    ASSERT_EQ(runner.call("clear_all_data"), ok("null"));
  }
  Database db = Database::open((data_dir / "timetracker.db").string());
  test::World world(db);
  db.execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO time_entries (project_id, description, start_time, duration) "
      "SELECT ?2, 'entry ' || i, '2025-03-07T09:00:00.000Z', i FROM n",
      int64_t{entries}, world.pa);
  db.exec(
      "INSERT INTO entry_tags (entry_id, tag_id) SELECT id, 1 FROM time_entries WHERE id > 3;"
      "INSERT INTO invoice_items (invoice_id, description, amount, time_entry_id) "
      "SELECT 1, 'line', 10, id FROM time_entries WHERE id > 3 AND id % 10 = 0;"
      "INSERT INTO timeline_events (project_id, started_at) SELECT 1, start_time FROM time_entries;");
}

// The runner killed at random points while it clears 200,000 entries with
// their tags, invoices and lines, 30 times over copies of one file: the
// reopened file is always whole, and holds all it held or none of it.
TEST(ClearKilled, LeavesEveryRowOrNone) {
  test::TempDir source;
  fill_for_clearing(source / "data", 200000);
  std::map<std::string, std::string> full;
  {
    Database db = Database::open((source / "data" / "timetracker.db").string());
    full = table_counts(db);
  }
  ASSERT_EQ(full["time_entries"], "200003");
  // An unkilled clear, to spread the kills over the time one takes.
  std::chrono::microseconds took{};
  {
    test::TempDir copy;
    fs::copy(source / "data", copy / "data", fs::copy_options::recursive);
    test::Runner runner(copy / "data");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runner.call("clear_all_data"), ok("null"));
    took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> delay(0, took.count());
  int old_state = 0, new_state = 0;
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
    test::TempDir copy;
    fs::copy(source / "data", copy / "data", fs::copy_options::recursive);
    test::Runner runner(copy / "data");
    runner.send(R"(["clear_all_data",{}])");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(journal_of(runner.data_dir())) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    runner.kill();
    Database db = Database::open((copy / "data" / "timetracker.db").string());
    EXPECT_EQ(integrity(db), "ok");
    const auto now = table_counts(db);
    EXPECT_TRUE(now == full || now == cleared(full)) << "entries: " << now.at("time_entries")
                                                     << ", invoices: " << now.at("invoices");
    (now == full ? old_state : new_state) += 1;
  }
  std::printf("killed clears: %d left every row, %d none\n", old_state, new_state);
}

// Mounts a small file system of its own at a fresh folder, unmounted with the object.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& size) {
    if (::mount("hourwick-test", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) != 0) {
      error_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (error_.empty()) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  const std::string& error() const { return error_; }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  // Fills the file system up to `left` bytes with a file of that name.
  void fill(const std::string& name, uintmax_t left) const {
    struct statvfs space{};
    ASSERT_EQ(::statvfs(dir_.path().c_str(), &space), 0);
    const uintmax_t free = uintmax_t{space.f_bavail} * space.f_frsize;
    ASSERT_GT(free, left);
    std::ofstream(dir_ / name, std::ios::binary) << std::string(free - left, 'x');
  }

 private:
  test::TempDir dir_;
  std::string error_;
};

// On a file system too small for the clear's journal, the clear answers the
// database's text and every row stays; with room again it clears.
TEST(ClearOnAFullDisk, FailsWithItsErrorAndDeletesNothing) {
  SmallFileSystem disk("24m");
  if (!disk.error().empty()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
  fill_for_clearing(disk / "data", 20000);
  std::string before;
  {
    Database db = Database::open((disk / "data" / "timetracker.db").string());
    before = test::snapshot(db);
  }
  disk.fill("filler", 64 * 1024);
  {
    test::Runner runner(disk / "data");
    EXPECT_EQ(runner.call("clear_all_data"), err("database or disk is full"));
    EXPECT_EQ(runner.call("get_invoices").ok, true);  // the runner still answers
  }
  {
    Database db = Database::open((disk / "data" / "timetracker.db").string());
    EXPECT_EQ(integrity(db), "ok");
    EXPECT_EQ(test::snapshot(db), before);
  }
  fs::remove(disk / "filler");
  test::Runner runner(disk / "data");
  EXPECT_EQ(runner.call("clear_all_data"), ok("null"));
  Database db = Database::open((disk / "data" / "timetracker.db").string());
  EXPECT_EQ(rows(db, "SELECT COUNT(*) FROM time_entries"), "0");
}

}  // namespace
}  // namespace hw
