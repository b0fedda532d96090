// each_value(): every row's value reaches the caller's function in place, with
// its class; without the bound function the statement fails; an exception of
// the function ends the pass and comes out of each_value().
#include "sqlite/each_value.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace hw {
namespace {

class EachValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.exec("CREATE TABLE t (v)");
    db.exec("INSERT INTO t VALUES ('plan'), (NULL), (x'00ff'), (7), (2.5), (''), ('r\xc3\xa9union')");
  }
  test::TempDir dir;
  Database db = Database::open((dir / "t.db").string());
};

TEST_F(EachValueTest, HandsEveryRowsValueInOrder) {
  using Type = ValueRef::Type;
  std::vector<std::pair<Type, std::string>> seen;
  each_value(db, "SELECT each_value(?1, v) FROM t ORDER BY rowid",
             [&](const ValueRef& value) { seen.emplace_back(value.type, std::string(value.bytes)); });
  const std::vector<std::pair<Type, std::string>> expected = {
      {Type::Text, "plan"}, {Type::Null, ""},  {Type::Blob, std::string("\0\xff", 2)},       {Type::Integer, ""},
      {Type::Float, ""},    {Type::Text, ""},  {Type::Text, "r\xc3\xa9union"}};
  EXPECT_EQ(seen, expected);
  // Again on the same connection, over a filter: only the rows kept.
  int texts = 0;
  each_value(db, "SELECT each_value(?1, v) FROM t WHERE typeof(v) = 'text'", [&](const ValueRef&) { ++texts; });
  EXPECT_EQ(texts, 3);
}

TEST_F(EachValueTest, WithoutTheBoundFunctionOrWhenItThrowsThePassFails) {
  Statement unbound = db.prepare("SELECT each_value(?1, v) FROM t");
  EXPECT_THROW(unbound.step(), DbError);
  Statement text = db.prepare("SELECT each_value('not a function', v) FROM t");
  EXPECT_THROW(text.step(), DbError);

  int calls = 0;
  EXPECT_THROW(each_value(db, "SELECT each_value(?1, v) FROM t",
                          [&](const ValueRef&) {
                            if (++calls == 2) throw std::runtime_error("enough");
                          }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  // A view or a trigger cannot call it.
  EXPECT_THROW(db.exec("CREATE VIEW w AS SELECT each_value(NULL, v) FROM t; SELECT * FROM w"), DbError);
}

}  // namespace
}  // namespace hw
