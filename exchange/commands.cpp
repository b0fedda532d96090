// The commands of export, backups, restore, clearing and imports.
#include "core/command.h"

namespace hw {

const std::vector<Command>& exchange_commands() {
  using enum ResultKind;
  using enum Runs;
  static const std::vector<Command> commands = {
      command<not_implemented<>>("clear_all_data", Null, Locked),
      command<not_implemented<>>("export_data", Object, Locked),
      command<not_implemented<const std::vector<Json>&>>("import_entries", Integer, Locked, "entries"),
      command<not_implemented<const Json&>>("import_json_data", Object, Locked, "data"),
      command<not_implemented<const std::string&>>("auto_backup", String, Locked, "backupDir"),
      command<not_implemented<const std::string&>>("list_backup_files", List, LockFree, "backupDir"),
      command<not_implemented<const std::string&>>("delete_backup_file", Null, LockFree, "path"),
  };
  return commands;
}

}  // namespace hw
