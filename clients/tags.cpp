// Tags and the tags on time entries.
#include "clients/commands.h"
#include "model/records.h"

namespace hw::clients {

Answer get_tags(CommandContext& ctx, const Args&) {
  return Answer::of(query_records<Tag>(ctx.db(), "SELECT id, name, color FROM tags ORDER BY name"));
}

// A name that another tag has is refused by the database ("UNIQUE constraint failed: tags.name").
Answer create_tag(CommandContext& ctx, const Args& args) {
  const auto& t = args.get<Tag>(0);
  Statement stmt = ctx.db().prepare("INSERT INTO tags (name, color) VALUES (?1, ?2)");
  bind_members(stmt, t, &Tag::name, &Tag::color);
  stmt.step();
  return Answer::integer(ctx.db().last_insert_rowid());
}

// A record without an id, or with one that no tag has, changes nothing.
Answer update_tag(CommandContext& ctx, const Args& args) {
  const auto& t = args.get<Tag>(0);
  Statement stmt = ctx.db().prepare("UPDATE tags SET name = ?1, color = ?2 WHERE id = ?3");
  bind_members(stmt, t, &Tag::name, &Tag::color, &Tag::id);
  stmt.step();
  return Answer::null();
}

// Takes the tag off every entry, then removes it: both or neither.
Answer delete_tag(CommandContext& ctx, const Args& args) {
  const int64_t id = args.get<int64_t>(0);
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM entry_tags WHERE tag_id = ?1", id);
  db.execute("DELETE FROM tags WHERE id = ?1", id);
  tx.commit();
  return Answer::null();
}

Answer get_entry_tags(CommandContext& ctx, const Args& args) {
  return Answer::of(query_records<Tag>(ctx.db(),
                                       "SELECT t.id, t.name, t.color FROM tags t JOIN entry_tags et ON t.id = et.tag_id "
                                       "WHERE et.entry_id = ?1 ORDER BY t.name",
                                       args.get<int64_t>(0)));
}

// Replaces the entry's tags with the listed ones, in one transaction: when one
// insert is refused (a tag or entry that does not exist, a tag listed twice)
// the entry keeps the tags it had.
Answer set_entry_tags(CommandContext& ctx, const Args& args) {
  const int64_t entry = args.get<int64_t>(0);
  const auto& tags = args.get<std::vector<int64_t>>(1);
  Database& db = ctx.db();
  Transaction tx(db);
  db.execute("DELETE FROM entry_tags WHERE entry_id = ?1", entry);
  {
    Statement insert = db.prepare("INSERT INTO entry_tags (entry_id, tag_id) VALUES (?1, ?2)");
    for (int64_t tag : tags) {
      insert.reset();
      insert.bind_all(entry, tag);
      insert.step();
    }
  }
  tx.commit();
  return Answer::null();
}

}  // namespace hw::clients
