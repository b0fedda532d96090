// The generated data sets of the benchmarks that measure queries over time
// entries: 50 projects with three tasks each and `count` entries spread evenly
// over four years (2021 to 2024), made once and cached under the system's
// temporary directory, so later runs start at once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "bench/no_windows.h"
#include "core/app_state.h"
#include "core/dispatch.h"
#include "sqlite/database.h"

namespace hw::bench {

inline constexpr int kProjects = 50;
inline constexpr int kTasksPerProject = 3;

// "2021-01-01T00:00:00.000Z" for a count of seconds since 1970 in UTC.
std::string iso_utc(int64_t seconds);

// A small deterministic generator, so every data set holds the same kind of data.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int64_t below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
};

// Ten clients, 50 projects with three tasks each, `count` entries spread evenly
// over 2021 to 2024 in the order a user records them, and locks on every week
// of 2021 to 2023. Everything in one transaction.
void generate_entries(Database& db, int64_t count);

// An opened data directory with the real dispatcher over it.
struct DataSet {
  std::unique_ptr<AppState> state;
  NoWindows windows;
  std::unique_ptr<Core> core;
  Database& db() { return state->db; }
};

// The data set `<prefix><count>` under the temporary directory, opened once per
// process; when it is not complete on disk it is made anew by `fill` (with
// `count`), which writes its own transactions.
using Fill = void (*)(Database& db, int64_t count);
DataSet& cached_data_set(const std::string& prefix, int64_t count, Fill fill);

// Prints EXPLAIN QUERY PLAN of each (label, statement) pair, as a tree.
using LabelledStatement = std::pair<const char*, const char*>;
void print_query_plans(Database& db, std::span<const LabelledStatement> statements);

}  // namespace hw::bench
