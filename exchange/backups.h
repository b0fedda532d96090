// The export and the backup files: writing today's file, listing a folder's
// backups, deleting one of them.
#pragma once

#include <ctime>
#include <string>

#include "core/command.h"

namespace hw::exchange {

// "hourwick-backup-YYYY-MM-DD.json" for the local date of `now`.
std::string backup_file_name(std::time_t now);

// Whether `name` is one that list_backup_files lists: it starts with
// "hourwick-backup-" and its extension is exactly "json".
bool is_backup_name(std::string_view name);

// The whole backup document, compact.
Answer export_data(CommandContext& ctx);

// Writes the whole document to `path`, chosen in a save dialog, as the page
// writes the answer of export_data (JSON.stringify(document, null, 2)).
Answer export_data_file(CommandContext& ctx, const std::string& path);

// Writes today's backup file into `backup_dir` (not created) through a
// temporary file renamed into place; answers the file's path.
Answer auto_backup(CommandContext& ctx, const std::string& backup_dir);

// The backup files of `backup_dir` (regular files with a backup's name, links
// and folders left out), newest first; [] when the folder is missing.
Answer list_backup_files(CommandContext& ctx, const std::string& backup_dir);

// Removes `path`, only when it is a regular file with a backup file's name
// directly inside the backup folder that the setting `backup_path` names.
Answer delete_backup_file(CommandContext& ctx, const std::string& path);

}  // namespace hw::exchange
