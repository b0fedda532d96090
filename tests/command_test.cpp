// Command rows made from their functions' signatures, the context's rules, and
// writing commands waiting out another program's write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/command.h"
#include "core/startup.h"
#include "model/records.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

Answer describe(CommandContext&, int32_t n, std::optional<std::string> text, const std::vector<Tag>& tags,
                const Json& any) {
  return Answer::string(std::to_string(n) + "|" + text.value_or("(none)") + "|" + std::to_string(tags.size()) +
                        "|" + any.dump());
}

Answer reads_the_database(CommandContext& ctx) { return Answer::integer(ctx.db().query_value<int64_t>("SELECT 1")); }

// Runs a row that is not in the table over a fresh data directory.
class RowTest : public ::testing::Test {
 protected:
  test::Reply run(const Command& row, const std::string& args_json) {
    Json body = parse_json(args_json);
    Core core{*state, windows};
    Call call(row, core, &body);
    const Answer answer = row.call(call);
    return answer.ok ? ok(answer.text) : err(answer.text);
  }
  test::TempDir dir;
  std::unique_ptr<AppState> state = open_app_state(dir / "data");
  test::FakeWindows windows;
};

TEST_F(RowTest, ArgumentsAreReadAsTheFunctionTakesThem) {
  const Command row = command<describe>("describe", ResultKind::String, Runs::LockFree, "n", "text", "tags", "any");
  ASSERT_EQ(row.args.size(), 4u);
  const std::pair<ArgType, bool> expected[] = {
      {ArgType::Int32, false}, {ArgType::String, true}, {ArgType::RecordList, false}, {ArgType::JsonValue, false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(row.args[i].type, expected[i].first) << i;
    EXPECT_EQ(row.args[i].optional, expected[i].second) << i;
  }
  EXPECT_EQ(run(row, R"({"n":7,"tags":[[null,"a","#000000"]],"any":{"b":[1]}})"), ok(R"("7|(none)|1|{\"b\":[1]}")"));
  EXPECT_EQ(run(row, R"({"n":7,"text":null,"tags":[],"any":null})"), ok(R"("7|(none)|0|null")"));
  EXPECT_EQ(run(row, R"({"n":7,"text":"t","tags":[],"any":1})"), ok(R"("7|t|0|1")"));
  // Read in order; the first bad argument is the answer.
  EXPECT_EQ(run(row, R"({"n":2147483648,"text":5})"),
            err("invalid args `n` for command `describe`: invalid value: integer `2147483648`, expected i32"));
  EXPECT_EQ(run(row, R"({"n":1,"text":5})"),
            err("invalid args `text` for command `describe`: invalid type: integer `5`, expected a string"));
  EXPECT_EQ(run(row, R"({"n":1,"tags":[{"name":"a"}]})"),
            err("invalid args `tags` for command `describe`: missing field `color`"));
  EXPECT_EQ(run(row, R"({"n":1,"tags":[]})"),
            err("invalid args `any` for command `describe`: command describe missing required key any"));
}

// Only rows that take the database lock reach the connection.
TEST_F(RowTest, TheDatabaseFromALockFreeRowIsAnInternalError) {
  EXPECT_EQ(run(command<reads_the_database>("reads", ResultKind::Integer, Runs::Locked), "{}"), ok("1"));
  EXPECT_EQ(run(command<reads_the_database>("reads", ResultKind::Integer, Runs::LockFree), "{}"),
            err("Internal error: reads used the database without its lock"));
}

// Another program holds the write lock for two seconds; each writing command
// that reads first waits it out (within the 5 s busy timeout) and succeeds.
TEST(BusyDatabase, WritingCommandsWaitForAnotherWriter) {
  const std::pair<const char*, const char*> calls[] = {
      {"delete_client", R"({"id":1})"},
      {"bulk_delete_entries", R"({"ids":[1]})"},
      {"bulk_update_entries_project", R"({"ids":[1],"projectId":1})"},
      {"bulk_update_entries_billable", R"({"ids":[1],"billable":0})"},
  };
  for (const auto& [name, args] : calls) {
    test::App app;
    app.db().exec(
        "INSERT INTO clients (id, name) VALUES (1, 'c'); INSERT INTO projects (id, client_id, name) VALUES (1, 1, 'p');"
        "INSERT INTO time_entries (id, project_id, start_time) VALUES (1, 1, '2024-03-04T09:00:00')");
    const std::string path = (app.data_dir() / "data" / "timetracker.db").string();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO tags (name) VALUES ('held')", nullptr, nullptr, nullptr);
      const char held = rc == SQLITE_OK ? '1' : '0';
      (void)!write(ready[1], &held, 1);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    char held = '0';
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(held, '1') << "the other program did not take the write lock";

    EXPECT_EQ(app.call(name, args), ok("null")) << name;
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(test::rows(app.db(), "SELECT name FROM tags"), "held") << name;
  }
}

}  // namespace
}  // namespace hw
