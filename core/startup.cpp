#include "core/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/environment.h"
#include "core/schema.h"
#include "core/whole_file.h"

namespace hw {
namespace fs = std::filesystem;

void fatal(const std::string& message, const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", message.c_str(), error.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

std::optional<fs::path> path_parent(const std::string& path) {
  // Trailing separators do not count; a path that is empty or only the root has no parent.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed.empty() || trimmed.find_first_not_of('/') == std::string::npos) return std::nullopt;
  std::string::size_type slash = trimmed.find_last_of('/');
  if (slash == std::string::npos) return fs::path();  // a bare name: the empty path
  std::string parent = trimmed.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (parent.empty()) return fs::path("/");
  return fs::path(parent);
}

fs::path base_directory(const std::optional<std::string>& appimage, const fs::path& executable) {
  if (appimage) {
    if (auto parent = path_parent(*appimage)) return *parent;
  }
  auto parent = path_parent(executable.string());
  if (!parent) fatal("Cannot find the directory of the executable", executable.string());
  return *parent;
}

fs::path executable_path() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) fatal("Cannot find the executable's path", error.message());
  return exe;
}

fs::path default_data_dir() {
  return base_directory(environment_value("APPIMAGE"), executable_path()) / "data";
}

std::string desktop_entry_text(const std::string& appimage) {
  // The Exec line quotes the image path as desktop entries require: inside
  // double quotes, the characters " ` $ and \ take a backslash, and since the
  // value's own string escapes are undone first, that backslash is written
  // doubled (a literal backslash becomes four). A literal percent sign is
  // doubled because it would start a field code.
  std::string quoted = "\"";
  for (char c : appimage) {
    if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return "[Desktop Entry]\n"
         "Name=Hourwick\n"
         "Comment=Local time tracking with invoicing\n"
         "Exec=" + quoted + "\n"
         "Icon=hourwick\n"
         "Type=Application\n"
         "Terminal=false\n"
         "StartupWMClass=hourwick\n"
         "Categories=Office;ProjectManagement;\n";
}

void install_desktop_integration(const std::string& home, const std::string& appimage, const std::string& appdir) {
  std::error_code ignored;
  const std::string applications = home + "/.local/share/applications";
  fs::create_directories(applications, ignored);
  write_whole_file(applications + "/hourwick.desktop", desktop_entry_text(appimage));
  if (appdir.empty()) return;
  for (const char* size : {"32x32", "128x128", "256x256@2"}) {
    const std::string source = appdir + "/usr/share/icons/hicolor/" + size + "/apps/hourwick.png";
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) continue;
    const std::string target_dir = home + "/.local/share/icons/hicolor/" + size + "/apps";
    fs::create_directories(target_dir, ignored);
    fs::copy_file(source, target_dir + "/hourwick.png", fs::copy_options::overwrite_existing, ignored);
  }
}

void install_desktop_integration_from_environment() {
  const auto appimage = environment_value("APPIMAGE");
  const auto home = environment_value("HOME");
  if (!appimage || !home) return;
  install_desktop_integration(*home, *appimage, environment_value("APPDIR").value_or(""));
}

void create_data_directory(const fs::path& data_dir) {
  std::error_code ignored;
  fs::create_directories(data_dir, ignored);
}

std::unique_ptr<AppState> open_app_state(const fs::path& data_dir, TemplateSeeder seed_templates) {
  std::error_code ignored;
  create_data_directory(data_dir);
  std::optional<Database> db;
  try {
    db.emplace(Database::open((data_dir / "timetracker.db").string()));
  } catch (const DbError& error) {
    fatal("Failed to open database", error.what());
  }
  try {
    init_database(*db);
  } catch (const DbError& error) {
    fatal("Failed to initialize database", error.what());
  }
  fs::create_directories(data_dir / "templates", ignored);
  if (seed_templates != nullptr) seed_templates(data_dir / "templates");
  return std::make_unique<AppState>(data_dir, std::move(*db));
}

}  // namespace hw
