// The rows the report statements answer, read by name: each is a record
// without a table whose fields are the statement's columns in order, so a
// statement whose columns move is refused by name, never read into the wrong
// figure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/record.h"

namespace hw::reports {

// A project's seconds over a range (sql::kRangeByProject).
struct ProjectSeconds {
  int64_t project_id = 0;
  std::string name, color;
  int64_t total_seconds = 0;
};

// An entry's project and seconds (sql::kRangeEntries).
struct EntrySeconds {
  int64_t project_id = 0;
  std::optional<int64_t> duration;
};

// A project as a report names it (sql::kProjectShown).
struct ProjectLabel {
  int64_t project_id = 0;
  std::string name, color;
};

// A project with its rates, budgets, client and seconds over a range (sql::kProfitability).
struct ProjectFigures {
  int64_t project_id = 0;
  std::string project_name, color;
  double hourly_rate = 0;
  std::optional<double> budget_hours, budget_amount;
  std::optional<std::string> client_name;
  int64_t total_seconds = 0;
};

// A task with its estimate and tracked seconds (sql::kTaskActuals).
struct TaskSeconds {
  int64_t task_id = 0;
  std::string task_name;
  std::optional<double> estimated_hours, hourly_rate;
  int64_t actual_seconds = 0;
};

// A project's budgets and rate (sql::kProjectBudget).
struct ProjectBudget {
  std::optional<double> budget_hours, budget_amount;
  double hourly_rate = 0;
};

}  // namespace hw::reports

namespace hw {

template <>
struct RecordInfo<reports::ProjectSeconds> {
  using R = reports::ProjectSeconds;
  static constexpr std::string_view name = "ProjectSeconds";
  static constexpr auto fields =
      std::make_tuple(Field{"project_id", &R::project_id, "id"}, Field{"name", &R::name}, Field{"color", &R::color},
                      Field{"total_seconds", &R::total_seconds, "total_duration"});
};

template <>
struct RecordInfo<reports::EntrySeconds> {
  using R = reports::EntrySeconds;
  static constexpr std::string_view name = "EntrySeconds";
  static constexpr auto fields = std::make_tuple(Field{"project_id", &R::project_id}, Field{"duration", &R::duration});
};

template <>
struct RecordInfo<reports::ProjectLabel> {
  using R = reports::ProjectLabel;
  static constexpr std::string_view name = "ProjectLabel";
  static constexpr auto fields =
      std::make_tuple(Field{"project_id", &R::project_id, "id"}, Field{"name", &R::name}, Field{"color", &R::color});
};

template <>
struct RecordInfo<reports::ProjectFigures> {
  using R = reports::ProjectFigures;
  static constexpr std::string_view name = "ProjectFigures";
  static constexpr auto fields = std::make_tuple(
      Field{"project_id", &R::project_id, "id"}, Field{"project_name", &R::project_name, "name"},
      Field{"color", &R::color}, Field{"hourly_rate", &R::hourly_rate}, Field{"budget_hours", &R::budget_hours},
      Field{"budget_amount", &R::budget_amount}, Field{"client_name", &R::client_name},
      Field{"total_seconds", &R::total_seconds});
};

template <>
struct RecordInfo<reports::TaskSeconds> {
  using R = reports::TaskSeconds;
  static constexpr std::string_view name = "TaskSeconds";
  static constexpr auto fields = std::make_tuple(
      Field{"task_id", &R::task_id, "id"}, Field{"task_name", &R::task_name, "name"},
      Field{"estimated_hours", &R::estimated_hours}, Field{"hourly_rate", &R::hourly_rate},
      Field{"actual_seconds", &R::actual_seconds});
};

template <>
struct RecordInfo<reports::ProjectBudget> {
  using R = reports::ProjectBudget;
  static constexpr std::string_view name = "ProjectBudget";
  static constexpr auto fields = std::make_tuple(Field{"budget_hours", &R::budget_hours},
                                                 Field{"budget_amount", &R::budget_amount},
                                                 Field{"hourly_rate", &R::hourly_rate});
};

}  // namespace hw
