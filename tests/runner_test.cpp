// The dispatcher as a page meets it, through the headless runner.
#include <gtest/gtest.h>

#include <set>

#include "core/command.h"
#include "tests/test_support.h"
#include "text/utf8.h"

namespace hw {
namespace {

using test::err;
using test::ok;
using test::Reply;

class RunnerTest : public ::testing::Test {
 protected:
  test::Runner runner;
};

TEST_F(RunnerTest, NamesMatchOnlyExactly) {
  EXPECT_TRUE(runner.call("get_settings").ok);
  for (const char* name : {"get_Tags", "GET_TAGS", "get_tagz", "get_tags ", " get_tags", "get_tag", "get_tagss", "",
                           "plugin:window|hide", "get_settings\n"}) {
    std::string quoted;
    append_json_string(quoted, name);
    EXPECT_EQ(runner.line("[" + quoted + ",{}]"), err("Command " + std::string(name) + " not found")) << name;
  }
}

TEST_F(RunnerTest, ArgumentRefusals) {
  const std::pair<Reply, Reply> cases[] = {
      // Missing, null and wrongly typed required arguments.
      {runner.call("get_tasks", "{}"),
       err("invalid args `projectId` for command `get_tasks`: command get_tasks missing required key projectId")},
      {runner.call("get_tasks", R"({"projectId":"5"})"),
       err("invalid args `projectId` for command `get_tasks`: invalid type: string \"5\", expected i64")},
      {runner.call("get_tasks", R"({"projectId":5.0})"),
       err("invalid args `projectId` for command `get_tasks`: invalid type: floating point `5.0`, expected i64")},
      {runner.call("get_tasks", R"({"projectId":1e3})"),
       err("invalid args `projectId` for command `get_tasks`: invalid type: floating point `1000.0`, expected i64")},
      {runner.call("get_tasks", R"({"projectId":null})"),
       err("invalid args `projectId` for command `get_tasks`: invalid type: null, expected i64")},
      {runner.call("get_tasks", R"({"projectId":12345678901234567890})"),
       err("invalid args `projectId` for command `get_tasks`: invalid value: integer `12345678901234567890`, expected i64")},
      {runner.call("get_tasks", R"({"projectId":-123456789012345678901})"),
       err("invalid args `projectId` for command `get_tasks`: invalid value: integer `-123456789012345678901`, expected i64")},
      // The 32-bit argument.
      {runner.call("bulk_update_entries_billable", R"({"ids":[],"billable":4294967296})"),
       err("invalid args `billable` for command `bulk_update_entries_billable`: invalid value: integer `4294967296`, expected i32")},
      {runner.call("bulk_update_entries_billable", R"({"ids":[],"billable":true})"),
       err("invalid args `billable` for command `bulk_update_entries_billable`: invalid type: boolean `true`, expected i32")},
      {runner.call("bulk_update_entries_billable", R"({"ids":[],"billable":-2147483649})"),
       err("invalid args `billable` for command `bulk_update_entries_billable`: invalid value: integer `-2147483649`, expected i32")},
      // Lists.
      {runner.call("reorder_favorites", R"({"ids":5})"),
       err("invalid args `ids` for command `reorder_favorites`: invalid type: integer `5`, expected a sequence")},
      {runner.call("reorder_favorites", R"({"ids":[1,"2"]})"),
       err("invalid args `ids` for command `reorder_favorites`: invalid type: string \"2\", expected i64")},
      {runner.call("save_binary_file", R"({"path":"/tmp/x","data":[0,256]})"),
       err("invalid args `data` for command `save_binary_file`: invalid value: integer `256`, expected u8")},
      {runner.call("save_binary_file", R"({"path":"/tmp/x","data":[-1]})"),
       err("invalid args `data` for command `save_binary_file`: invalid value: integer `-1`, expected u8")},
      {runner.call("import_entries", R"({"entries":{}})"),
       err("invalid args `entries` for command `import_entries`: invalid type: map, expected a sequence")},
      // Records.
      {runner.call("create_tag", "{}"),
       err("invalid args `tag` for command `create_tag`: command create_tag missing required key tag")},
      {runner.call("create_tag", R"({"tag":null})"),
       err("invalid args `tag` for command `create_tag`: invalid type: null, expected struct Tag")},
      {runner.call("create_tag", R"({"tag":{"name":"a"}})"),
       err("invalid args `tag` for command `create_tag`: missing field `color`")},
      {runner.call("create_tag", R"({"tag":["a","b"]})"),
       err("invalid args `tag` for command `create_tag`: invalid length 2, expected struct Tag with 3 elements")},
      {runner.call("create_time_entry", R"({"entry":{"project_id":1,"start_time":"s","duration":3600.5}})"),
       err("invalid args `entry` for command `create_time_entry`: invalid type: floating point `3600.5`, expected i64")},
      {runner.call("play_sound", R"({"tones":[{"duration_ms":100,"delay_ms":0}],"volume":1})"),
       err("invalid args `tones` for command `play_sound`: missing field `freq`")},
      {runner.call("play_sound", R"({"tones":[{"freq":1,"duration_ms":100.5,"delay_ms":0}],"volume":1})"),
       err("invalid args `tones` for command `play_sound`: invalid type: floating point `100.5`, expected u32")},
      {runner.call("play_sound", R"({"tones":[[440,100]],"volume":1})"),
       err("invalid args `tones` for command `play_sound`: invalid length 2, expected struct SoundTone with 5 elements")},
      {runner.call("play_sound", R"({"tones":[7],"volume":1})"),
       err("invalid args `tones` for command `play_sound`: invalid type: integer `7`, expected struct SoundTone")},
      {runner.call("play_sound", R"({"tones":[]})"),
       err("invalid args `volume` for command `play_sound`: command play_sound missing required key volume")},
      // Two bad arguments: the first in reading order is reported.
      {runner.call("set_entry_tags", R"({"tagIds":"x","entryId":"y"})"),
       err("invalid args `entryId` for command `set_entry_tags`: invalid type: string \"y\", expected i64")},
      {runner.call("set_entry_tags", R"({"tagIds":"x","entryId":1})"),
       err("invalid args `tagIds` for command `set_entry_tags`: invalid type: string \"x\", expected a sequence")},
      {runner.call("get_goal_progress", "{}"),
       err("invalid args `today` for command `get_goal_progress`: command get_goal_progress missing required key today")},
      // A body that is not an object holds no keys.
      {runner.call("get_tasks", "[5]"),
       err("invalid args `projectId` for command `get_tasks`: command get_tasks missing required key projectId")},
  };
  for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

TEST_F(RunnerTest, OptionalArgumentsAndAnyBody) {
  // Missing and null optional arguments are the same; unknown keys are ignored.
  EXPECT_EQ(runner.call("get_time_entries", R"({"startDate":null,"endDate":null})"),
            runner.call("get_time_entries", "{}"));
  // A command without arguments takes any body.
  const Reply settings = runner.call("get_settings");
  ASSERT_TRUE(settings.ok);
  for (const char* body : {"[1,2]", "\"text\"", "null", "7", R"({"x":{"y":[]}})"}) {
    EXPECT_EQ(runner.call("get_settings", body), settings) << body;
  }
  // The headless runner has no windows.
  EXPECT_EQ(runner.call("quit_app"), err("quit_app needs a window, and the headless runner has no window"));
  EXPECT_EQ(runner.call("get_platform"), ok("\"linux\""));
  // A request line that is not a call.
  EXPECT_FALSE(runner.line("{\"name\":1}").ok);
  EXPECT_FALSE(runner.line("not json").ok);
}

// Hostile lines: each is answered with its own error on one line of valid
// UTF-8, and the runner goes on to answer the next call.
TEST_F(RunnerTest, HostileLinesAreAnsweredAndTheNextCallToo) {
  const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
  const std::pair<std::string, std::string> cases[] = {
      {"[\"get_tasks\"," + deep + "]", "invalid request line: nested deeper than 512 levels"},
      {"[\"update_settings\",{\"key\":\"a\",\"value\":" + std::string(1000000, '['),
       "invalid request line: nested deeper than 512 levels"},
      {"[\"get_tasks\",{\"projectId\":\"\xff\xfe\"}]",
       "invalid request line: parse error at line 1, column 28: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"\xef\xbf\xbd'"},
      {"[\"get_tasks\",{\"projectId\":\"\\ud800\"}]",
       "invalid request line: parse error at line 1, column 34: syntax error while parsing value - invalid string: "
       "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
      {"", "invalid request line: the line is blank"},
      {" \t", "invalid request line: the line is blank"},
  };
  for (const auto& [line, error] : cases) {
    const std::string answer = runner.raw_line(line);
    EXPECT_EQ(utf8_error(answer), std::nullopt) << answer;
    std::string expected = "{\"err\":";
    append_json_string(expected, error);
    EXPECT_EQ(answer, expected + "}");
    EXPECT_EQ(runner.call("get_platform"), ok("\"linux\""));
  }
}

// The same bodies as a command's arguments reach the dispatcher, which answers
// the reader's own text (a body that is JSON but not an object holds no keys).
TEST(Dispatch, ArgumentsThatAreNotJsonAreAnsweredWithTheReadersText) {
  test::App app;
  const std::string prefix = "invalid args for command `get_tasks`: ";
  const std::pair<std::string, std::string> cases[] = {
      {std::string(1000000, '[') + std::string(1000000, ']'), prefix + "nested deeper than 512 levels"},
      {"{\"projectId\":\"\\ud800\"}",
       prefix + "parse error at line 1, column 21: syntax error while parsing value - invalid string: surrogate "
                "U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
      {"{\"projectId\":\"\xc3\"}",
       prefix + "parse error at line 1, column 16: syntax error while parsing value - invalid string: ill-formed "
                "UTF-8 byte; last read: '\"\xef\xbf\xbd\"'"},
      {"", prefix + "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; "
                    "expected '[', '{', or a literal"},
  };
  for (const auto& [body, error] : cases) {
    const test::Reply reply = app.call("get_tasks", body);
    EXPECT_EQ(reply, err(error));
    EXPECT_EQ(utf8_error(reply.text), std::nullopt);
  }
  // Nesting up to the limit is read (and ignored where no argument wants it).
  const std::string deepest = std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']');
  EXPECT_EQ(app.call("get_tasks", R"({"projectId":1,"x":)" + deepest + "}"), ok("[]"));
  // A command without arguments reads no body.
  EXPECT_TRUE(app.call("get_settings", std::string(1000000, '[')).ok);
}

TEST_F(RunnerTest, SettingsRoundTrip) {
  EXPECT_EQ(runner.call("update_settings", R"({"key":"theme_mode","value":"light","extra":1})"), ok("null"));
  EXPECT_EQ(runner.call("update_settings", R"({"key":"theme_mode","value":100})"),
            err("invalid args `value` for command `update_settings`: invalid type: integer `100`, expected a string"));
  EXPECT_EQ(runner.call("update_settings", R"({"key":"","value":""})"), err("Setting key is required"));
  EXPECT_EQ(runner.call("update_settings", R"({"key":" ","value":""})"), err("Setting key is required"));
  EXPECT_EQ(runner.call("update_settings", R"({"key":"quote\"d","value":"line\nbreak é"})"), ok("null"));
  const Reply settings = runner.call("get_settings");
  ASSERT_TRUE(settings.ok);
  Json object = parse_json(settings.text);
  EXPECT_EQ(object.size(), 18u + 1u);
  EXPECT_EQ(object["theme_mode"], "light");
  EXPECT_FALSE(object.contains(""));
  EXPECT_EQ(object["quote\"d"], "line\nbreak é");
  EXPECT_EQ(object["accent_color"], "amber");
}

TEST(Settings, NullValueFailsTheWholeRead) {
  test::App app;
  app.db().exec("INSERT INTO settings (key, value) VALUES ('broken', NULL)");
  EXPECT_EQ(app.call("get_settings"), err("Invalid column type Null at index: 1, name: value"));
  app.ok_call("update_settings", R"({"key":"broken","value":"fixed"})");
  EXPECT_TRUE(app.call("get_settings").ok);
  app.db().exec("DELETE FROM settings");
  EXPECT_EQ(app.call("get_settings"), ok("{}"));
}

TEST(CommandTable, HoldsTheOneHundredThirtyOneCommandsOnce) {
  std::set<std::string_view> names;
  for (const Command* command : command_table()) {
    EXPECT_GE(command->name.size(), 8u) << command->name;
    EXPECT_LE(command->name.size(), 31u) << command->name;
    names.insert(command->name);
  }
  EXPECT_EQ(command_table().size(), 131u);
  EXPECT_EQ(names.size(), 131u);
  // Fifteen commands do not use the state; get_invoice_templates reads only the data directory.
  // delete_backup_file reads the backup folder from the settings, so it takes the lock.
  size_t unlocked = 0;
  for (const Command* command : command_table()) unlocked += command->locks() ? 0 : 1;
  EXPECT_EQ(unlocked, 16u);
}

TEST(PlaySound, RefusesSoundsLongerThanAMinute) {
  test::App app;
  EXPECT_EQ(app.call("play_sound", R"({"tones":[[440,30000,30001]],"volume":1})"),
            err("Sound too long: the tones last more than 60 seconds"));
  EXPECT_EQ(app.call("play_sound", R"({"tones":[],"volume":0})"), ok("null"));
}

TEST(Dispatch, ByteBodyRefusesCommandsWithArguments) {
  test::App app;
  EXPECT_EQ(app.call_bytes("get_tasks"),
            err("invalid args `projectId` for command `get_tasks`: command get_tasks expected a value for key "
                "projectId but the IPC call used a bytes payload"));
  EXPECT_TRUE(app.call_bytes("get_settings").ok);
  EXPECT_EQ(app.call_bytes("nope_nope_nope"), err("Command nope_nope_nope not found"));
}

}  // namespace
}  // namespace hw
