// Replays tests/fixtures/command_script.txt through the headless runner and
// compares every answer line byte for byte with the one recorded there.
//
// To add calls: write the "> " lines, run this test with
// HOURWICK_RECORD_SCRIPT=1 to write the answers into the file, and read the
// diff: every answer that changed is a change in what a page receives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/command.h"
#include "tests/test_support.h"

namespace hw {
namespace {

const std::filesystem::path kScript = std::filesystem::path(HOURWICK_SOURCE_DIR) / "tests/fixtures/command_script.txt";

// Whether an answer's JSON has the kind the command's row declares.
bool has_kind(const Json& value, ResultKind kind) {
  switch (kind) {
    case ResultKind::Null: return value.is_null();
    case ResultKind::Integer: return value.is_number_integer();
    case ResultKind::Boolean: return value.is_boolean();
    case ResultKind::String: return value.is_string();
    case ResultKind::Object: return value.is_object();
    case ResultKind::List: return value.is_array();
  }
  return false;
}

// Time stamps change from run to run.
std::string masked(const std::string& answer) {
  // SQLite's CURRENT_TIMESTAMP, and the calendar import's RFC 3339 stamp in UTC.
  static const std::regex stamp(
      R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}|\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?\+00:00)");
  return std::regex_replace(answer, stamp, "<now>");
}

TEST(CommandScript, EveryAnswerAsRecorded) {
  // The answers were recorded in UTC; day boundaries follow the local zone.
  setenv("TZ", "UTC", 1);
  std::ifstream in(kScript);
  ASSERT_TRUE(in) << kScript;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  const bool record = std::getenv("HOURWICK_RECORD_SCRIPT") != nullptr;
  test::Runner runner;
  std::vector<std::string> written;
  int calls = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("< ", 0) == 0) continue;  // an answer, read with its request
    written.push_back(line);
    if (line.rfind("> ", 0) != 0) continue;
    const std::string request = line.substr(2);
    const std::string answer = masked(runner.raw_line(request));
    written.push_back("< " + answer);
    ++calls;
    // Every result has the kind its row declares.
    const Json reply = parse_json(answer);
    if (reply.contains("ok")) {
      const Command* command = find_command(parse_json(request).at(0).get<std::string>());
      ASSERT_NE(command, nullptr) << request;
      EXPECT_TRUE(has_kind(reply.at("ok"), command->result)) << request << " answered " << answer;
    }
    const bool recorded = i + 1 < lines.size() && lines[i + 1].rfind("< ", 0) == 0;
    if (!record) {
      ASSERT_TRUE(recorded) << "no recorded answer after line " << i + 1 << ": " << request;
      EXPECT_EQ("< " + answer, lines[i + 1]) << "line " << i + 2 << ", after " << request;
    }
  }
  if (record) {
    std::ofstream out(kScript, std::ios::trunc);
    for (const std::string& line : written) out << line << '\n';
  }
  EXPECT_GT(calls, 200);
}

}  // namespace
}  // namespace hw
