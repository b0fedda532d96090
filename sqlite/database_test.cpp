#include "sqlite/database.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace hw {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Database db = Database::open((dir / "t.db").string());
};

std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const DbError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST_F(DatabaseTest, ColumnReadersAnswerTheFixedTexts) {
  db.exec("CREATE TABLE t (a, b, c)");
  db.exec("INSERT INTO t VALUES (NULL, 1.5, 5000000000)");
  db.exec("INSERT INTO t VALUES (x'ff', 'text', 7)");
  Statement stmt = db.prepare("SELECT a, b, c, b * 2 FROM t");
  ASSERT_TRUE(stmt.step());
  EXPECT_EQ(error_of([&] { stmt.get_text(0); }), "Invalid column type Null at index: 0, name: a");
  EXPECT_EQ(error_of([&] { stmt.get_i64(1); }), "Invalid column type Real at index: 1, name: b");
  EXPECT_EQ(error_of([&] { stmt.get_i32(2); }), "Integer 5000000000 out of range at index 2");
  EXPECT_EQ(error_of([&] { stmt.get_text(3); }), "Invalid column type Real at index: 3, name: b * 2");
  EXPECT_DOUBLE_EQ(stmt.get_f64(1), 1.5);
  EXPECT_DOUBLE_EQ(stmt.get_f64(2), 5000000000.0);
  EXPECT_EQ(stmt.get<std::optional<std::string>>(0), std::nullopt);
  ASSERT_TRUE(stmt.step());
  EXPECT_EQ(error_of([&] { stmt.get_f64(0); }), "Invalid column type Blob at index: 0, name: a");
  EXPECT_TRUE(stmt.get_bool(2));
  EXPECT_EQ(error_of([&] { stmt.get_f64(1); }), "Invalid column type Text at index: 1, name: b");
}

// Reads are mapped, within a bound, and the foreign keys stay enforced.
TEST_F(DatabaseTest, ConnectionMapsReadsWithinABound) {
  const auto mapped = db.query_value<int64_t>("PRAGMA mmap_size");
  EXPECT_GT(mapped, 0);
  EXPECT_LE(mapped, int64_t{1} << 30);
  EXPECT_EQ(db.query_value<int64_t>("PRAGMA foreign_keys"), 1);
}

TEST_F(DatabaseTest, TextThatIsNotUtf8IsAConversionError) {
  db.exec("CREATE TABLE t (a TEXT)");
  db.exec("INSERT INTO t VALUES (CAST(x'61ff' AS TEXT))");
  Statement stmt = db.prepare("SELECT a FROM t");
  ASSERT_TRUE(stmt.step());
  EXPECT_EQ(error_of([&] { stmt.get_text(0); }),
            "Conversion error from type Text at index: 0, invalid utf-8 sequence of 1 bytes from index 1");
}

TEST_F(DatabaseTest, MissingRowAndParameterCountTexts) {
  db.exec("CREATE TABLE t (a)");
  EXPECT_EQ(error_of([&] { db.query_value<int64_t>("SELECT a FROM t WHERE a = ?1", int64_t{1}); }),
            "Query returned no rows");
  EXPECT_EQ(error_of([&] { db.execute("INSERT INTO t VALUES (?1)", int64_t{1}, int64_t{2}); }),
            "Wrong number of parameters passed to query. Got 2, needed 1");
  EXPECT_EQ(error_of([&] { db.exec("SELECT * FROM missing"); }), "no such table: missing");
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  db.exec("CREATE TABLE t (a)");
  {
    Transaction tx(db);
    db.execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM t"), 0);
  {
    Transaction tx(db);
    db.execute("INSERT INTO t VALUES (1)");
    tx.commit();
  }
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM t"), 1);
}

TEST_F(DatabaseTest, FailedCommitIsRolledBackAndReported) {
  // A deferred foreign key makes the COMMIT itself fail.
  db.exec("CREATE TABLE p (id INTEGER PRIMARY KEY)");
  db.exec("CREATE TABLE c (p REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)");
  Transaction tx(db);
  db.execute("INSERT INTO c VALUES (42)");
  EXPECT_EQ(error_of([&] { tx.commit(); }), "FOREIGN KEY constraint failed");
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(db.query_value<int64_t>("SELECT count(*) FROM c"), 0);
}

TEST(Database, OpenFailureCarriesTheLibraryText) {
  EXPECT_EQ(error_of([] { Database::open("/proc/no/such/dir/t.db"); }), "unable to open database file");
}

}  // namespace
}  // namespace hw
