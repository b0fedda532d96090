// The commands of export, backups, restore, clearing and imports.
#include "core/command.h"

namespace hw {

const std::vector<Command>& exchange_commands() {
  using namespace arg;
  static const std::vector<Command> commands = {
      {"clear_all_data", {}, ResultKind::Null, true, not_implemented},
      {"export_data", {}, ResultKind::Object, true, not_implemented},
      {"import_entries", {json_list("entries")}, ResultKind::Integer, true, not_implemented},
      {"import_json_data", {json("data")}, ResultKind::Object, true, not_implemented},
      {"auto_backup", {string("backupDir")}, ResultKind::String, true, not_implemented},
      {"list_backup_files", {string("backupDir")}, ResultKind::List, false, not_implemented},
      {"delete_backup_file", {string("path")}, ResultKind::Null, false, not_implemented},
  };
  return commands;
}

}  // namespace hw
