// The commands of export, backups, restore, clearing and imports.
#include "core/command.h"
#include "exchange/backups.h"
#include "exchange/entry_import.h"
#include "exchange/restore.h"

namespace hw {

const std::vector<Command>& exchange_commands() {
  using enum ResultKind;
  using enum Runs;
  using namespace exchange;
  static const std::vector<Command> commands = {
      command<clear_all_data>("clear_all_data", Null, Locked),
      command<export_data>("export_data", Object, Locked),
      command<export_data_file>("export_data_file", Null, Locked, "path"),
      command<import_entries>("import_entries", Integer, Locked, "entries"),
      command<preview_csv_file>("preview_csv_file", Object, LockFree, "path", "format"),
      command<csv_date_cells>("csv_date_cells", Object, LockFree, "path", "format", "at", "line"),
      command<keep_csv_dates>("keep_csv_dates", Null, LockFree, "path", "dates"),
      command<import_csv_file>("import_csv_file", Integer, Locked, "path", "format", "dateOrder", "today", "now",
                               "dates"),
      command<import_json_data>("import_json_data", Object, Locked, "data"),
      command<read_backup_kinds>("read_backup_kinds", List, LockFree, "path"),
      command<restore_backup_file>("restore_backup_file", Object, Locked, "path", "keys"),
      command<auto_backup>("auto_backup", String, Locked, "backupDir"),
      command<list_backup_files>("list_backup_files", List, LockFree, "backupDir"),
      command<delete_backup_file>("delete_backup_file", Null, Locked, "path"),
  };
  return commands;
}

}  // namespace hw
