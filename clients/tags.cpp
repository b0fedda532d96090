// Tags and the tags on time entries.
#include "clients/commands.h"
#include "core/dependents.h"

namespace hw::clients {

Answer get_tags(CommandContext& ctx) {
  static const std::string sql = select_sql<Tag>("ORDER BY name");
  return Answer::of(query_records<Tag>(ctx.db(), sql));
}

// A name that another tag has is refused by the database ("UNIQUE constraint failed: tags.name").
Answer create_tag(CommandContext& ctx, const Tag& tag) {
  return Answer::integer(insert_record(ctx.db(), tag));
}

// A record without an id, or with one that no tag has, changes nothing.
Answer update_tag(CommandContext& ctx, const Tag& tag) {
  update_record(ctx.db(), tag);
  return Answer::null();
}

// Takes the tag off every entry, then removes it: both or neither.
Answer delete_tag(CommandContext& ctx, int64_t id) {
  Database& db = ctx.db();
  Transaction tx(db);
  delete_cascade(db, "tags", kTagDependents, id);
  tx.commit();
  return Answer::null();
}

Answer get_entry_tags(CommandContext& ctx, int64_t entry_id) {
  static const std::string sql = "SELECT " + column_list<Tag>("t.") +
                                 " FROM tags t JOIN entry_tags et ON t.id = et.tag_id "
                                 "WHERE et.entry_id = ?1 ORDER BY t.name";
  return Answer::of(query_records<Tag>(ctx.db(), sql, entry_id));
}

// Replaces the entry's tags with the listed ones, in one transaction: when one
// insert is refused (a tag or entry that does not exist, a tag listed twice)
// the entry keeps the tags it had.
Answer set_entry_tags(CommandContext& ctx, int64_t entry_id, const std::vector<int64_t>& tag_ids) {
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM entry_tags WHERE entry_id = ?1", entry_id);
  Statement insert = db.prepare("INSERT INTO entry_tags (entry_id, tag_id) VALUES (?1, ?2)");
  for (int64_t tag : tag_ids) insert.execute(entry_id, tag);
  tx.commit();
  return Answer::null();
}

}  // namespace hw::clients
