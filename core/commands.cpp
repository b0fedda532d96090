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

// Every setting as one object from key to value text, in the table's order.
Answer get_settings(CommandContext& ctx) {
  Statement stmt = ctx.db().prepare("SELECT key, value FROM settings");
  JsonWriter w;
  w.begin_object();
  while (stmt.step()) {
    std::string key = stmt.get_text(0);
    w.key(key).string(stmt.get_text(1));
  }
  w.end_object();
  return Answer::json(w.take());
}

// Stores one setting, adding or replacing its row.
Answer update_settings(CommandContext& ctx, const std::string& key, const std::string& value) {
  require_text(key, "Setting key");
  ctx.db().execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", key, value);
  return Answer::null();
}

Answer null_or_error(const std::optional<std::string>& error) {
  return error ? Answer::error(*error) : Answer::null();
}

Answer open_mini_timer_command(CommandContext& ctx) { return null_or_error(open_mini_timer(ctx.windows)); }
Answer close_mini_timer_command(CommandContext& ctx) { return null_or_error(close_mini_timer(ctx.windows)); }
Answer quit_app_command(CommandContext& ctx) { return null_or_error(quit_app(ctx.windows)); }
Answer get_platform_command(CommandContext&) { return Answer::string(get_platform()); }

// Writes the page's bytes to a path chosen in a save dialog.
Answer save_binary_file_command(CommandContext& ctx, const std::string& path, const std::vector<uint8_t>& data) {
  return null_or_error(save_binary_file(ctx.windows, path, data));
}

// Writes bytes the page sends as base64 text (a PDF of a few hundred kilobytes
// crosses as one short text, not as a list of numbers) to a path chosen in a
// save dialog.
Answer save_base64_file(CommandContext& ctx, const std::string& path, const std::string& data) {
  const auto bytes = base64_bytes(data);
  if (!bytes) return Answer::error("data is not base64 text");
  return null_or_error(save_binary_file(ctx.windows, path, std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())));
}

// Renders and plays the tones on a thread of their own; answers at once.
Answer play_sound(CommandContext&, const std::vector<SoundTone>& tones, double volume) {
  if (auto refusal = check_sound_length(tones)) return Answer::error(*refusal);
  play_sound_async(tones, volume);
  return Answer::null();
}

}  // namespace

const std::vector<Command>& core_commands() {
  using enum ResultKind;
  using enum Runs;
  static const std::vector<Command> commands = {
      command<get_settings>("get_settings", Object, Locked),
      command<update_settings>("update_settings", Null, Locked, "key", "value"),
      command<save_binary_file_command>("save_binary_file", Null, LockFree, "path", "data"),
      command<save_base64_file>("save_base64_file", Null, LockFree, "path", "data"),
      command<open_mini_timer_command>("open_mini_timer", Null, InWindow),
      command<close_mini_timer_command>("close_mini_timer", Null, InWindow),
      command<quit_app_command>("quit_app", Null, InWindow),
      command<get_platform_command>("get_platform", String, LockFree),
      command<play_sound>("play_sound", Null, LockFree, "tones", "volume"),
  };
  return commands;
}

}  // namespace hw
