// The one managed state of the native side.
#pragma once

#include <filesystem>
#include <mutex>

#include "sqlite/database.h"

namespace hw {

struct AppState {
  AppState(std::filesystem::path dir, Database connection) : data_dir(std::move(dir)), db(std::move(connection)) {}

  std::filesystem::path data_dir;  // base + "data"; holds timetracker.db and templates/
  std::mutex db_mutex;             // every database command holds it for its whole run
  Database db;                     // the one connection, open for the life of the process
};

}  // namespace hw
