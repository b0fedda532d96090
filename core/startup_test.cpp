#include "core/startup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/test_support.h"

namespace hw {
namespace {
namespace fs = std::filesystem;

TEST(BaseDirectory, FollowsTheImageOrTheExecutable) {
  const fs::path exe = "/opt/hourwick/bin/hourwick";
  struct Case {
    std::optional<std::string> appimage;
    fs::path expected;
  };
  const Case cases[] = {
      {std::nullopt, "/opt/hourwick/bin"},
      {"/home/me/Apps/Hourwick.AppImage", "/home/me/Apps"},
      {"Hourwick.AppImage", ""},                 // a bare name: data relative to the working directory
      {"", "/opt/hourwick/bin"},                 // no parent: the executable's directory
      {"/", "/opt/hourwick/bin"},
      {"/Hourwick.AppImage", "/"},
      {"/home/me/Apps//Hourwick.AppImage", "/home/me/Apps"},
      {"apps/Hourwick.AppImage/", "apps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appimage.value_or("(unset)"));
    EXPECT_EQ(base_directory(c.appimage, exe), c.expected);
  }
  EXPECT_EQ(base_directory(std::string("Hourwick.AppImage"), exe) / "data", fs::path("data"));
}

TEST(DesktopEntry, NineLinesWithTheImagePathQuoted) {
  EXPECT_EQ(desktop_entry_text("/home/me/Apps/Hourwick.AppImage"),
            "[Desktop Entry]\n"
            "Name=Hourwick\n"
            "Comment=Local time tracking with invoicing\n"
            "Exec=\"/home/me/Apps/Hourwick.AppImage\"\n"
            "Icon=hourwick\n"
            "Type=Application\n"
            "Terminal=false\n"
            "StartupWMClass=hourwick\n"
            "Categories=Office;ProjectManagement;\n");
  // Blanks need only the quotes; reserved characters are escaped for the quoting
  // rule and once more for the string escapes of the value.
  const std::string entry = desktop_entry_text("/my apps/a\"b$c`d\\e%f");
  EXPECT_NE(entry.find("Exec=\"/my apps/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n"), std::string::npos) << entry;
}

TEST(DesktopIntegration, WritesEntryAndTheIconsThatExist) {
  test::TempDir home, appdir;
  fs::create_directories(appdir / "usr/share/icons/hicolor/128x128/apps");
  test::write_file(appdir / "usr/share/icons/hicolor/128x128/apps/hourwick.png", "PNG");
  install_desktop_integration(home.path().string(), "/x/H.AppImage", appdir.path().string());
  EXPECT_EQ(test::read_file(home / ".local/share/applications/hourwick.desktop"), desktop_entry_text("/x/H.AppImage"));
  EXPECT_EQ(test::read_file(home / ".local/share/icons/hicolor/128x128/apps/hourwick.png"), "PNG");
  EXPECT_FALSE(fs::exists(home / ".local/share/icons/hicolor/32x32"));
  EXPECT_FALSE(fs::exists(home / ".local/share/icons/hicolor/256x256@2"));

  // Without APPDIR the entry is written and no icon is copied.
  test::TempDir other;
  install_desktop_integration(other.path().string(), "/x/H.AppImage", "");
  EXPECT_TRUE(fs::exists(other / ".local/share/applications/hourwick.desktop"));
  EXPECT_FALSE(fs::exists(other / ".local/share/icons"));
}

TEST(OpenAppState, CreatesDataDirectoryDatabaseAndTemplates) {
  test::TempDir base;
  auto state = open_app_state(base / "data");
  EXPECT_TRUE(fs::is_regular_file(base / "data/timetracker.db"));
  EXPECT_TRUE(fs::is_directory(base / "data/templates"));
  EXPECT_EQ(state->db.query_value<int64_t>("SELECT count(*) FROM settings"), 18);
  EXPECT_EQ(state->db.query_value<int64_t>("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(state->data_dir, base / "data");
}

TEST(OpenAppStateDeathTest, UnwritableDataDirectoryEndsWithFailedToOpen) {
  // A data directory below a regular file can be created by nobody, root included.
  test::TempDir base;
  test::write_file(base / "file", "x");
  EXPECT_EXIT(open_app_state(base / "file/data"), ::testing::ExitedWithCode(1), "^Failed to open database: ");
}

TEST(OpenAppStateDeathTest, BrokenSchemaEndsWithFailedToInitialize) {
  test::TempDir base;
  fs::create_directories(base / "data");
  {
    Database db = Database::open((base / "data/timetracker.db").string());
    db.exec("CREATE VIEW clients AS SELECT 1 AS id");
  }
  EXPECT_EXIT(open_app_state(base / "data"), ::testing::ExitedWithCode(1), "^Failed to initialize database: ");
}

}  // namespace
}  // namespace hw
