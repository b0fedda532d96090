#include "bench/entry_data.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "core/startup.h"
#include "tracking/statements.h"

namespace hw::bench {

namespace {

constexpr int64_t kFirstSecond = 1609459200;        // 2021-01-01T00:00:00Z
constexpr int64_t kSpan = 4 * 365 * 86400 + 86400;  // to the end of 2024

}  // namespace

std::string iso_utc(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return text;
}

void generate_entries(Database& db, int64_t count) {
  static const char* kVerbs[] = {"Review", "Fix",      "Write",    "Plan",    "Design",   "Refactor",
                                 "Test",   "Deploy",   "Research", "Discuss", "Document", "Prepare",
                                 "Debug",  "Estimate", "Support",  "Sync"};
  static const char* kThings[] = {"API",          "invoice layout", "login page",      "database schema", "client call",
                                  "sprint board", "release notes",  "onboarding flow", "reports",         "budget",
                                  "mobile app",   "search",         "settings screen"};
  Transaction tx(db);
  Statement client = db.prepare("INSERT INTO clients (id, name) VALUES (?1, ?2)");
  for (int64_t c = 1; c <= 10; ++c) {
    client.reset();
    client.bind_all(c, "Client " + std::to_string(c));
    client.step();
  }
  Statement project =
      db.prepare("INSERT INTO projects (id, client_id, name, hourly_rate, color) VALUES (?1, ?2, ?3, ?4, ?5)");
  Statement task = db.prepare("INSERT INTO tasks (id, project_id, name) VALUES (?1, ?2, ?3)");
  for (int64_t p = 1; p <= kProjects; ++p) {
    project.reset();
    project.bind_all(p, 1 + p % 10, "Project " + std::to_string(p), 40.0 + static_cast<double>(p), "#F59E0B");
    project.step();
    for (int64_t t = 0; t < kTasksPerProject; ++t) {
      task.reset();
      task.bind_all((p - 1) * kTasksPerProject + t + 1, p, "Task " + std::to_string(t + 1));
      task.step();
    }
  }
  Random random;
  Statement entry = db.prepare(tracking::sql::kInsertEntry);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t start = kFirstSecond + i * kSpan / count + random.below(1800);
    const int64_t duration = 300 + random.below(int64_t{3} * 3600);
    const int64_t project_id = 1 + random.below(kProjects);
    std::optional<int64_t> task_id;
    if (random.below(2) == 0) task_id = (project_id - 1) * kTasksPerProject + 1 + random.below(kTasksPerProject);
    std::optional<std::string> description;
    const int64_t kind = random.below(20);
    if (kind > 0) {
      description = std::string(kVerbs[random.below(16)]) + " " + kThings[random.below(13)];
      if (kind == 1) *description += " #" + std::to_string(i);  // a ticket of its own
    }
    entry.reset();
    entry.bind_all(project_id, task_id, description, iso_utc(start), iso_utc(start + duration), duration,
                   static_cast<int64_t>(random.below(10) < 8));
    entry.step();
  }
  db.exec(
      "WITH RECURSIVE w(d) AS (SELECT '2020-12-28' UNION ALL SELECT date(d, '+7 days') FROM w WHERE d < '2023-12-18') "
      "INSERT INTO timesheet_locks (week_start) SELECT d FROM w");
  tx.commit();
}

DataSet& cached_data_set(const std::string& prefix, int64_t count, Fill fill) {
  static std::map<std::string, std::unique_ptr<DataSet>> open;
  const std::string name = prefix + std::to_string(count);
  auto& slot = open[name];
  if (slot) return *slot;
  const auto dir = std::filesystem::temp_directory_path() / name;
  const auto done = dir / "complete";
  const bool cached = std::filesystem::exists(done);
  if (!cached) std::filesystem::remove_all(dir);
  slot = std::make_unique<DataSet>();
  slot->state = open_app_state(dir / "data");
  slot->core = std::make_unique<Core>(Core{*slot->state, slot->windows});
  if (!cached) {
    std::cerr << "Generating " << count << " entries in " << dir << " ...\n";
    fill(slot->state->db, count);
    std::ofstream(done) << count << "\n";
  }
  return *slot;
}

void print_query_plans(Database& db, std::span<const LabelledStatement> statements) {
  std::cout << "Query plans\n";
  for (const auto& [label, text] : statements) {
    std::cout << "\n" << label << "\n  " << text << "\n";
    Statement plan = db.prepare(std::string("EXPLAIN QUERY PLAN ") + text);
    while (plan.step()) {
      const int64_t parent = plan.get_i64(1);
      std::cout << "  " << (parent == 0 ? "" : "  ") << "- " << plan.get_text(3) << "\n";
    }
  }
  std::cout << '\n' << std::flush;
}

}  // namespace hw::bench
