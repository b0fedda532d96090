// The recent descriptions, counted in one pass, answer what the grouping
// statement answers: the same 50 texts in the same order, ties at the cut
// included, over generated data with texts that differ only in case, blanks
// or bytes past ASCII; a blob or text that is not UTF-8 answers as before.
#include <gtest/gtest.h>

#include <random>

#include "model/json.h"
#include "tests/test_support.h"
#include "tracking/statements.h"

namespace hw {
namespace {

using test::Reply;

class RecentDescriptions : public test::TrackingTest {
 protected:
  // The grouping statement's answer, as the command wrote it before.
  Reply grouped() {
    try {
      Statement stmt = app.db().prepare(tracking::sql::kRecentDescriptions);
      std::vector<std::string> descriptions;
      while (stmt.step()) descriptions.push_back(stmt.get_text(0));
      JsonWriter w;
      w.begin_array();
      for (const std::string& d : descriptions) w.string(d);
      w.end_array();
      return test::ok(w.take());
    } catch (const DbError& error) {
      return test::err(error.what());
    }
  }

  // `count` entries with descriptions drawn from `texts` (a few NULL), in one transaction.
  void fill(std::mt19937& random, const std::vector<std::string>& texts, int count) {
    Database& db = app.db();
    Transaction tx(db);
    Statement insert = db.prepare(
        "INSERT INTO time_entries (project_id, description, start_time, duration) VALUES (1, ?1, ?2, 60)");
    for (int i = 0; i < count; ++i) {
      const size_t pick = std::uniform_int_distribution<size_t>(0, texts.size())(random);
      std::optional<std::string> description;
      if (pick < texts.size()) description = texts[pick];
      insert.execute(description, "2024-03-05T09:00:00.000Z");
    }
    tx.commit();
  }
};

TEST_F(RecentDescriptions, OnePassAnswersAsTheGroupingOverGeneratedData) {
  std::vector<std::string> texts = {"", "Plan", "plan", " Plan", "Plan ", "Réunion", "Reunion", "Ω", "a", "ab",
                                    "a b", "Z", "z", "\xc3\xa9", "50% done", "tab\there"};
  for (int i = 0; i < 130; ++i) texts.push_back("Task " + std::to_string(i));
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    sql("DELETE FROM time_entries");
    // Few rows: fewer than 50 descriptions used; then about 25 uses each, many tied at the cut.
    fill(random, texts, 40);
    EXPECT_EQ(app.call("get_recent_descriptions"), grouped());
    fill(random, texts, 3700);
    const Reply answer = app.call("get_recent_descriptions");
    EXPECT_EQ(answer, grouped());
    EXPECT_EQ(parse_json(answer.text).size(), 50u);
  }
  // A tie at the cut, made by hand: 60 texts used once each.
  sql("DELETE FROM time_entries");
  std::vector<std::string> once;
  for (int i = 59; i >= 0; --i) once.push_back("Once " + std::to_string(i));
  std::mt19937 random(4);
  for (const std::string& text : once) fill(random, {text}, 1);
  sql("DELETE FROM time_entries WHERE description IS NULL");
  const Reply answer = app.call("get_recent_descriptions");
  EXPECT_EQ(answer, grouped());
}

TEST_F(RecentDescriptions, BlobsAndBrokenTextAnswerAsTheGrouping) {
  for (int i = 0; i < 3; ++i) entry("2024-03-05T09:00:00.000Z", "", 60, "Plan");
  sql("INSERT INTO time_entries (project_id, description, start_time) VALUES (1, CAST(x'61ff' AS TEXT), '2024-03-05')");
  EXPECT_EQ(app.call("get_recent_descriptions"), grouped());
  EXPECT_FALSE(grouped().ok);
  sql("UPDATE time_entries SET description = x'6162' WHERE description NOT IN ('Plan')");
  EXPECT_EQ(app.call("get_recent_descriptions"), grouped());
}

}  // namespace
}  // namespace hw
