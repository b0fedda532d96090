#include "core/file_commands.h"
#include "core/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {

using test::err;
using test::ok;

std::string args(const std::string& path, const std::string& data) {
  std::string quoted;
  append_json_string(quoted, path);
  return R"({"path":)" + quoted + R"(,"data":)" + data + "}";
}

TEST(SaveBinaryFile, WritesOnlyAPathChosenInASaveDialog) {
  test::App app;
  const std::string path = (app.data_dir() / "invoice.pdf").string();
  const std::string refusal = "Not allowed to write " + path + ": only a file chosen in a save dialog can be written";

  EXPECT_EQ(app.call("save_binary_file", args(path, "[37,80,68,70]")), err(refusal));
  EXPECT_FALSE(std::filesystem::exists(path));

  // An existing file that was not chosen keeps its content.
  test::write_file(path, "kept");
  EXPECT_EQ(app.call("save_binary_file", args(path, "[]")), err(refusal));
  EXPECT_EQ(test::read_file(path), "kept");

  app.windows.chosen_to_write.insert(path);
  EXPECT_EQ(app.call("save_binary_file", args(path, "[37,80,68,70,0,255]")), ok("null"));
  EXPECT_EQ(test::read_file(path), std::string("%PDF\0\xff", 6));
  // Replaces the whole content; an empty list leaves an empty file.
  EXPECT_EQ(app.call("save_binary_file", args(path, "[65]")), ok("null"));
  EXPECT_EQ(test::read_file(path), "A");
  EXPECT_EQ(app.call("save_binary_file", args(path, "[]")), ok("null"));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// The same writing, the bytes sent as base64 text (as btoa writes it).
TEST(SaveBase64File, WritesTheBytesOfTheTextToAChosenPathOnly) {
  test::App app;
  const std::string path = (app.data_dir() / "invoice.pdf").string();
  EXPECT_EQ(app.call("save_base64_file", args(path, R"("JVBERg==")")),
            err("Not allowed to write " + path + ": only a file chosen in a save dialog can be written"));
  EXPECT_FALSE(std::filesystem::exists(path));
  app.windows.chosen_to_write.insert(path);
  for (const auto& [text, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"JVBERgD/", std::string("%PDF\0\xff", 6)},
           {"JVBERg==", "%PDF"},
           {"JVBERgA=", std::string("%PDF\0", 5)},
           {"+/+/", "\xfb\xff\xbf"},
           {"", ""},
       }) {
    EXPECT_EQ(app.call("save_base64_file", args(path, "\"" + text + "\"")), ok("null")) << text;
    EXPECT_EQ(test::read_file(path), bytes) << text;
  }
  for (const std::string text : {"JVBERg=", "JVBE Rg==", "JV=ERg==", "JVBERg=A", "===="}) {
    EXPECT_EQ(app.call("save_base64_file", args(path, "\"" + text + "\"")), err("data is not base64 text")) << text;
  }
  EXPECT_EQ(test::read_file(path), "");
}

TEST(SaveBinaryFile, AnswersTheSystemsErrorForAChosenPathItCannotWrite) {
  test::App app;
  const std::string missing_dir = (app.data_dir() / "no-such-dir" / "a.pdf").string();
  const std::string a_dir = app.data_dir().string();
  app.windows.chosen_to_write = {missing_dir, a_dir};
  EXPECT_EQ(app.call("save_binary_file", args(missing_dir, "[1]")), err("No such file or directory (os error 2)"));
  EXPECT_FALSE(std::filesystem::exists(app.data_dir() / "no-such-dir"));  // no folder is created
  EXPECT_EQ(app.call("save_binary_file", args(a_dir, "[1]")), err("Is a directory (os error 21)"));
  // A bad byte is refused by the dispatcher before anything is written.
  const std::string chosen = (app.data_dir() / "x.pdf").string();
  app.windows.chosen_to_write.insert(chosen);
  EXPECT_EQ(app.call("save_binary_file", args(chosen, "[1,256]")),
            err("invalid args `data` for command `save_binary_file`: invalid value: integer `256`, expected u8"));
  EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST(SaveBinaryFile, CreatesTheFileReadableAndWritableForAllBeforeTheUmask) {
  test::TempDir dir;
  const std::string path = (dir / "r.pdf").string();
  const mode_t old = ::umask(027);
  EXPECT_EQ(write_whole_file(path, "\x01\x02"), std::nullopt);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(write_whole_file(std::string("a\0b", 3), ""), "Invalid argument (os error 22)");
}

TEST(SaveBinaryFile, TheHeadlessRunnerHasNoDialogAndWritesNothing) {
  test::Runner runner;
  const std::string path = (runner.data_dir() / "out.pdf").string();
  EXPECT_EQ(runner.call("save_binary_file", args(path, "[1,2,3]")),
            err("Not allowed to write " + path + ": only a file chosen in a save dialog can be written"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace hw
