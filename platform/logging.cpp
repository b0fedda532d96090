#include "platform/logging.h"

#include <glib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace hw::platform {
namespace {

std::optional<LogLevel> parse_level(std::string_view word) {
  std::string w;
  for (char c : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (w == "off" || w == "none") return LogLevel::Off;
  if (w == "error") return LogLevel::Error;
  if (w == "warn" || w == "warning") return LogLevel::Warn;
  if (w == "info" || w == "message") return LogLevel::Info;
  if (w == "debug" || w == "trace") return LogLevel::Debug;
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

LogLevel level_of(GLogLevelFlags flags) {
  if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return LogLevel::Error;
  if (flags & G_LOG_LEVEL_WARNING) return LogLevel::Warn;
  if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) return LogLevel::Info;
  return LogLevel::Debug;
}

// What GTK says when a title bar is set on a window already shown.
constexpr std::string_view kTitleBarOnShownWindow = "gtk_window_set_titlebar() called on a realized window";

struct WriterState {
  LogFilter filter;
  bool color = false;
};

GLogWriterOutput write_record(GLogLevelFlags level, const GLogField* fields, gsize n_fields, gpointer user_data) {
  const auto* state = static_cast<const WriterState*>(user_data);
  std::string_view domain;
  std::string_view message;
  for (gsize i = 0; i < n_fields; ++i) {
    if (fields[i].value == nullptr) continue;
    const std::string_view value = fields[i].length < 0
                                       ? std::string_view(static_cast<const char*>(fields[i].value))
                                       : std::string_view(static_cast<const char*>(fields[i].value), fields[i].length);
    const std::string_view key(fields[i].key);
    if (key == "GLIB_DOMAIN") domain = value;
    if (key == "MESSAGE") message = value;
  }
  if (!state->filter.passes(level_of(level), domain, message)) return G_LOG_WRITER_HANDLED;
  g_autofree gchar* line = g_log_writer_format_fields(level, fields, n_fields, state->color);
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

LogLevel LogFilter::level_for(std::string_view domain) const {
  LogLevel level = default_level;
  for (const auto& [d, l] : domains) {
    if (d == domain) level = l;
  }
  return level;
}

bool LogFilter::passes(LogLevel level, std::string_view domain, std::string_view message) const {
  const LogLevel wanted = level_for(domain);
  if (wanted == LogLevel::Off || level > wanted) return false;
  return !(domain == "Gtk" && message.substr(0, kTitleBarOnShownWindow.size()) == kTitleBarOnShownWindow);
}

LogLevel LogFilter::most_verbose() const {
  LogLevel level = default_level;
  for (const auto& entry : domains) {
    if (entry.second > level) level = entry.second;
  }
  return level;
}

LogFilter parse_log_filter(std::optional<std::string_view> text) {
  LogFilter filter;
  if (!text) return filter;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string_view item = trim(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (item.empty()) continue;
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) {
      if (auto level = parse_level(item)) filter.default_level = *level;
      continue;
    }
    const std::string_view domain = trim(item.substr(0, eq));
    if (auto level = parse_level(trim(item.substr(eq + 1))); level && !domain.empty()) {
      filter.domains.emplace_back(std::string(domain), *level);
    }
  }
  return filter;
}

LogStyle parse_log_style(std::optional<std::string_view> text) {
  if (text && *text == "always") return LogStyle::Always;
  if (text && *text == "never") return LogStyle::Never;
  return LogStyle::Auto;
}

void install_log_writer(LogFilter filter, LogStyle style) {
  static WriterState state;  // lives as long as the process
  state.filter = std::move(filter);
  state.color = style == LogStyle::Always || (style == LogStyle::Auto && g_log_writer_supports_color(STDERR_FILENO));
  g_log_set_writer_func(write_record, &state, nullptr);
}

}  // namespace hw::platform
