// Tags and entry tags through the real dispatcher.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;
using test::rows;
using test::snapshot;

TEST(Tags, NamesAreUniqueAndListedInByteOrder) {
  test::App app;
  EXPECT_EQ(app.call("create_tag", R"({"tag":{"id":7,"name":"urgent","color":"#F00"}})"), ok("1"));
  EXPECT_EQ(app.call("create_tag", R"({"tag":{"name":"Review","color":"#0F0"}})"), ok("2"));
  EXPECT_EQ(app.call("create_tag", R"({"tag":{"name":"urgent","color":"#00F"}})"), err("UNIQUE constraint failed: tags.name"));
  EXPECT_EQ(app.call("create_tag", R"({"tag":{"name":"Urgent","color":"#00F"}})"), ok("3"));
  EXPECT_EQ(app.call("update_tag", R"({"tag":{"id":2,"name":"urgent","color":"#0F0"}})"),
            err("UNIQUE constraint failed: tags.name"));
  EXPECT_EQ(app.call("update_tag", R"({"tag":{"id":2,"name":"review","color":"#123"}})"), ok("null"));
  EXPECT_EQ(app.call("update_tag", R"({"tag":{"name":"ghost","color":"#123"}})"), ok("null"));
  EXPECT_EQ(app.call("get_tags"),
            ok(R"([{"id":3,"name":"Urgent","color":"#00F"},{"id":2,"name":"review","color":"#123"},)"
               R"({"id":1,"name":"urgent","color":"#F00"}])"));
}

class EntryTags : public ::testing::Test {
 protected:
  void SetUp() override {
    Database& db = app.db();
    const int64_t project = test::insert(db, "INSERT INTO projects (name) VALUES ('P')");
    for (const char* start : {"a", "b"}) {
      test::insert(db, "INSERT INTO time_entries (project_id, start_time) VALUES (?1, ?2)", project, start);
    }
    for (const char* name : {"zeta", "alpha", "mid"}) {
      test::insert(db, "INSERT INTO tags (name, color) VALUES (?1, '#000')", name);
    }
  }
  std::string tags_of(int entry) {
    return rows(app.db(), "SELECT tag_id FROM entry_tags WHERE entry_id = " + std::to_string(entry) + " ORDER BY tag_id");
  }
  test::App app;
};

TEST_F(EntryTags, SetReplacesAndListsByName) {
  EXPECT_EQ(app.call("set_entry_tags", R"({"entryId":1,"tagIds":[1,2]})"), ok("null"));
  EXPECT_EQ(app.call("get_entry_tags", R"({"entryId":1})"),
            ok(R"([{"id":2,"name":"alpha","color":"#000"},{"id":1,"name":"zeta","color":"#000"}])"));
  EXPECT_EQ(app.call("set_entry_tags", R"({"entryId":1,"tagIds":[3]})"), ok("null"));
  EXPECT_EQ(tags_of(1), "3");
  EXPECT_EQ(app.call("set_entry_tags", R"({"entryId":1,"tagIds":[]})"), ok("null"));
  EXPECT_EQ(app.call("get_entry_tags", R"({"entryId":1})"), ok("[]"));
}

// A refused insert leaves the entry with the tags it had before the call.
TEST_F(EntryTags, SetIsAllOrNothing) {
  app.ok_call("set_entry_tags", R"({"entryId":1,"tagIds":[1,3]})");
  const std::pair<std::string, std::string> cases[] = {
      {R"({"entryId":1,"tagIds":[2,99]})", "FOREIGN KEY constraint failed"},
      {R"({"entryId":1,"tagIds":[2,2]})", "UNIQUE constraint failed: entry_tags.entry_id, entry_tags.tag_id"},
      {R"({"entryId":404,"tagIds":[1]})", "FOREIGN KEY constraint failed"},
  };
  for (const auto& [args, error] : cases) {
    const std::string before = snapshot(app.db());
    EXPECT_EQ(app.call("set_entry_tags", args), err(error)) << args;
    EXPECT_EQ(snapshot(app.db()), before) << args;
    EXPECT_FALSE(app.db().in_transaction());
  }
  EXPECT_EQ(tags_of(1), "1;3");
}

TEST_F(EntryTags, DeleteTagTakesItOffEveryEntryOrChangesNothing) {
  app.ok_call("set_entry_tags", R"({"entryId":1,"tagIds":[1,2]})");
  app.ok_call("set_entry_tags", R"({"entryId":2,"tagIds":[1]})");

  // Refused by its last statement, and refused only at COMMIT (a deferred reference).
  const std::pair<std::string, std::string> refusals[] = {
      {"CREATE TRIGGER hold BEFORE DELETE ON tags BEGIN SELECT RAISE(ABORT, 'tag is held'); END", "tag is held"},
      {"CREATE TABLE pins (tag_id INTEGER REFERENCES tags(id) DEFERRABLE INITIALLY DEFERRED);"
       "INSERT INTO pins VALUES (1)",
       "FOREIGN KEY constraint failed"},
  };
  for (const auto& [setup, error] : refusals) {
    app.db().exec(setup);
    const std::string before = snapshot(app.db());
    EXPECT_EQ(app.call("delete_tag", R"({"id":1})"), err(error)) << setup;
    EXPECT_EQ(snapshot(app.db()), before) << setup;
    EXPECT_FALSE(app.db().in_transaction()) << setup;
    app.db().exec("DROP TRIGGER IF EXISTS hold; DROP TABLE IF EXISTS pins");
  }

  EXPECT_EQ(app.call("delete_tag", R"({"id":1})"), ok("null"));
  EXPECT_EQ(tags_of(1), "2");
  EXPECT_EQ(tags_of(2), "");
  EXPECT_EQ(rows(app.db(), "SELECT name FROM tags ORDER BY id"), "alpha;mid");
}

}  // namespace
}  // namespace hw
