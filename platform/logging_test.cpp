#include "platform/logging.h"

#include <gtest/gtest.h>

namespace hw::platform {
namespace {

TEST(LogFilter, DefaultsToErrorsOnly) {
  EXPECT_EQ(parse_log_filter(std::nullopt).default_level, LogLevel::Error);
  EXPECT_EQ(parse_log_filter("").default_level, LogLevel::Error);
  EXPECT_EQ(parse_log_filter("nonsense").default_level, LogLevel::Error);
}

TEST(LogFilter, LevelsAndDomains) {
  struct Case {
    const char* text;
    const char* domain;
    LogLevel level;
  } cases[] = {
      {"warn", "Gtk", LogLevel::Warn},
      {"WARNING", "", LogLevel::Warn},
      {"debug", "x", LogLevel::Debug},
      {"trace", "x", LogLevel::Debug},
      {"off", "Gtk", LogLevel::Off},
      {"info,Gtk=off", "Gtk", LogLevel::Off},
      {"info,Gtk=off", "GLib", LogLevel::Info},
      {" Gtk = debug , hourwick=info ", "hourwick", LogLevel::Info},
      {" Gtk = debug , hourwick=info ", "Gtk", LogLevel::Debug},
      {"Gtk=debug", "GLib", LogLevel::Error},
      {"Gtk=loud,warn", "Gtk", LogLevel::Warn},  // an unknown level is skipped
      {"Gtk=info,Gtk=error", "Gtk", LogLevel::Error},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_log_filter(c.text).level_for(c.domain), c.level) << c.text;
  EXPECT_EQ(parse_log_filter("error,hourwick=debug").most_verbose(), LogLevel::Debug);
}

TEST(LogFilter, PassesRecordsWithinTheirDomainsLevelButTheTitleBarNotice) {
  const LogFilter warn = parse_log_filter("warn");
  const LogFilter quiet = parse_log_filter("error");
  const std::string_view title_bar = "gtk_window_set_titlebar() called on a realized window";
  EXPECT_TRUE(warn.passes(LogLevel::Warn, "Gtk", "something else"));
  EXPECT_FALSE(quiet.passes(LogLevel::Warn, "Gtk", "something else"));
  EXPECT_TRUE(quiet.passes(LogLevel::Error, "Gtk", "something else"));
  EXPECT_FALSE(warn.passes(LogLevel::Warn, "Gtk", title_bar));
  EXPECT_FALSE(parse_log_filter("debug").passes(LogLevel::Warn, "Gtk", title_bar));
  EXPECT_TRUE(warn.passes(LogLevel::Warn, "hourwick", title_bar));  // the same words from elsewhere
  EXPECT_FALSE(parse_log_filter("off").passes(LogLevel::Error, "Gtk", "x"));
}

TEST(LogStyle, Words) {
  EXPECT_EQ(parse_log_style("always"), LogStyle::Always);
  EXPECT_EQ(parse_log_style("never"), LogStyle::Never);
  EXPECT_EQ(parse_log_style("auto"), LogStyle::Auto);
  EXPECT_EQ(parse_log_style(std::nullopt), LogStyle::Auto);
}

}  // namespace
}  // namespace hw::platform
