// Bringing data in and taking it out wholesale: the restore of a backup
// document, clearing every table but the settings, and the import of time
// entries converted from other programs' files.
#pragma once

#include <string>
#include <vector>

#include "core/command.h"
#include "model/stored_table.h"

namespace hw::exchange {

// Adds the document's rows to the database, all or nothing; every reference
// follows its row to the id that row receives. A document that is no object
// is refused as no backup; one in which a required reference names a row it
// does not hold, two rows of one table carry the same id, or a row holds a
// value the commands refuse to store (an integer outside its column's range,
// a recurring invoice that can make no invoice), is refused with a text that
// names the row. Answers the counts of
// clients, entries, projects, tags and tasks really inserted, of every row
// stored ("stored") and of the rows left out for a missing value ("left_out").
// The document is read from the call's text a row at a time.
Answer import_json_data(CommandContext& ctx, const JsonText& data);

// The restore wizard's reading of a backup file the user chose in an open
// dialog during this run, as the page would read it: each member of its
// document that holds a non-empty array, in the page's order of the members,
// as [{"key","count"}]. Refuses any other path, anything but a regular file,
// a file it cannot read, a text that is not JSON and a document that is no
// object. The file is read a window at a time, whatever its size.
Answer read_backup_kinds(CommandContext& ctx, const std::string& path);

// Restores the members `keys` of that file's document, read when called,
// exactly as import_json_data restores the document of those members, their
// values as the file holds them; answers as it does. A file that is no JSON
// is refused once the window holding its fault is read, and a refused
// restore is answered without building the document.
Answer restore_backup_file(CommandContext& ctx, const std::string& path, const std::vector<Json>& keys);

// The restore of import_json_data, by the rules made from `stored` (the stored
// tables' descriptions, stored_tables() for the command): answers the counts'
// JSON text, or throws the refusal or the database's error.
std::string restore_document(Database& db, const Json& data, const std::vector<TableInfo>& stored);

// Empties every table but the settings, one statement per table.
Answer clear_all_data(CommandContext& ctx);

// One time entry per row with a start time, its project found by name or
// created; all or nothing. Answers the number of entries inserted.
Answer import_entries(CommandContext& ctx, const std::vector<Json>& entries);

}  // namespace hw::exchange
