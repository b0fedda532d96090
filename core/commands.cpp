// The commands of the application core: settings, windows, the application,
// files the page produced, and sounds.
#include <map>

#include "core/command.h"
#include "core/file_commands.h"
#include "core/sound.h"
#include "core/window_commands.h"
#include "model/records.h"

namespace hw {
namespace {

// Every setting as one object from key to value text.
Answer get_settings(CommandContext& ctx, const Args&) {
  Statement stmt = ctx.db().prepare("SELECT key, value FROM settings");
  std::vector<std::pair<std::string, std::string>> rows;
  while (stmt.step()) rows.emplace_back(stmt.get_text(0), stmt.get_text(1));
  JsonWriter w;
  w.begin_object();
  for (const auto& [key, value] : rows) w.key(key).string(value);
  w.end_object();
  return Answer::json(w.take());
}

// Stores one setting, adding or replacing its row.
Answer update_settings(CommandContext& ctx, const Args& args) {
  ctx.db().execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", args.get<std::string>(0),
                   args.get<std::string>(1));
  return Answer::null();
}

Answer null_or_error(const std::optional<std::string>& error) {
  return error ? Answer::error(*error) : Answer::null();
}

Answer open_mini_timer_command(CommandContext& ctx, const Args&) { return null_or_error(open_mini_timer(ctx.windows)); }
Answer close_mini_timer_command(CommandContext& ctx, const Args&) { return null_or_error(close_mini_timer(ctx.windows)); }
Answer quit_app_command(CommandContext& ctx, const Args&) { return null_or_error(quit_app(ctx.windows)); }
Answer get_platform_command(CommandContext&, const Args&) { return Answer::string(get_platform()); }

// Writes the page's bytes to a path chosen in a save dialog.
Answer save_binary_file_command(CommandContext& ctx, const Args& args) {
  return null_or_error(save_binary_file(ctx.windows, args.get<std::string>(0), args.get<std::vector<std::uint8_t>>(1)));
}

// Renders and plays the tones on a thread of their own; answers at once.
Answer play_sound(CommandContext&, const Args& args) {
  const auto& tones = args.get<std::vector<SoundTone>>(0);
  if (auto refusal = check_sound_length(tones)) return Answer::error(*refusal);
  play_sound_async(tones, args.get<double>(1));
  return Answer::null();
}

}  // namespace

const std::vector<Command>& core_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"get_settings", {}, ResultKind::Object, true, get_settings},
      {"update_settings", {string("key"), string("value")}, ResultKind::Null, true, update_settings},
      {"save_binary_file", {string("path"), byte_list("data")}, ResultKind::Null, false, save_binary_file_command},
      {"open_mini_timer", {}, ResultKind::Null, false, open_mini_timer_command, true},
      {"close_mini_timer", {}, ResultKind::Null, false, close_mini_timer_command, true},
      {"quit_app", {}, ResultKind::Null, false, quit_app_command, true},
      {"get_platform", {}, ResultKind::String, false, get_platform_command},
      {"play_sound", {record_list<SoundTone>("tones"), number("volume")}, ResultKind::Null, false, play_sound},
  };
  return commands;
}

}  // namespace hw
