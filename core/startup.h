// The native start-up up to an open, migrated database: desktop integration
// inside an application image, the data directory, the database, the schema and
// the invoice-template directory. The program and the headless runner share it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_state.h"

namespace hw {

// The directory that holds `data`: the application image's directory when
// APPIMAGE names a path with a parent, else the executable's directory.
std::optional<std::filesystem::path> path_parent(const std::string& path);
std::filesystem::path base_directory(const std::optional<std::string>& appimage, const std::filesystem::path& executable);

// The running executable's path (/proc/self/exe); ends the process when unknown.
std::filesystem::path executable_path();

// base + "data", for this process.
std::filesystem::path default_data_dir();

// The nine-line desktop entry for an application image at `appimage`.
std::string desktop_entry_text(const std::string& appimage);

// Writes the desktop entry and copies the icons; every failure is ignored.
void install_desktop_integration(const std::string& home, const std::string& appimage, const std::string& appdir);

// Step 2 of start-up, from the process environment.
void install_desktop_integration_from_environment();

// What start-up needs of the invoice templates: writes the built-in designs
// into the template directory when it holds none. The entry points hand it
// start-up (billing's seed_default_templates), which cannot include billing/.
using TemplateSeeder = void (*)(const std::filesystem::path& templates_dir);

// Creates the data directory with any missing parents; a failure is left for
// the database's opening to report.
void create_data_directory(const std::filesystem::path& data_dir);

// Creates the data directory, opens the database, brings the schema up to date,
// creates the template directory and has `seed_templates` (when given) fill it.
// Ends the process with "Failed to open database" or "Failed to initialize
// database" on those failures.
std::unique_ptr<AppState> open_app_state(const std::filesystem::path& data_dir, TemplateSeeder seed_templates = nullptr);

// Prints the message and the error on standard error and ends the process at once.
[[noreturn]] void fatal(const std::string& message, const std::string& error);

}  // namespace hw
