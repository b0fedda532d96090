// Listing the invoice designs of the template directory through the real dispatcher.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "billing/template_files.h"
#include "model/json.h"
#include "tests/test_support.h"

namespace hw {
namespace {
namespace fs = std::filesystem;

using test::ok;

const char* const kBuiltInOrder =
    "Bold, Classic, Clean, Minimal, Professional, Compact, Creative, Elegant, Modern, Corporate, Dark, Vibrant, "
    "Fresh, Natural, Statement";

// The names of a template list answer, in its order.
std::string names(const test::Reply& reply) {
  if (!reply.ok) return "error: " + reply.text;
  std::string text;
  for (const Json& t : parse_json(reply.text)) text += (text.empty() ? "" : ", ") + t.at("name").get<std::string>();
  return text;
}

// A template file's text: the built-in "clean" one with these replacements made.
std::string clean_with(std::initializer_list<std::pair<std::string, std::string>> changes) {
  std::string text = default_template_files().front().second;
  for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(InvoiceTemplates, BuiltInsListedByCategoryThenName) {
  test::App app;
  const test::Reply reply = app.call("get_invoice_templates");
  EXPECT_EQ(names(reply), kBuiltInOrder);
  EXPECT_EQ(reply.text.substr(0, reply.text.find("},{") + 1),
            R"([{"id":"bold","name":"Bold","layout":"bold","category":"essential",)"
            R"("description":"Large indigo block with oversized typography","colors":{"primary":"#4f46e5",)"
            R"("secondary":"#a5b4fc","background":"#ffffff","headerBg":"#4f46e5","headerText":"#ffffff",)"
            R"("bodyText":"#1f2937","tableHeaderBg":"#4f46e5","tableHeaderText":"#ffffff","tableRowAlt":"#f5f3ff",)"
            R"("tableBorder":"#e0e7ff","totalHighlight":"#4f46e5"}})");

  fs::remove_all(app.data_dir() / "data/templates");
  EXPECT_EQ(app.call("get_invoice_templates"), ok("[]"));
}

// Files are read by their content whatever their name; only names ending in ".json"
// count. Names sort byte by byte within a category; an unknown category comes last.
TEST(InvoiceTemplates, UserFilesJoinTheBuiltIns) {
  test::App app;
  const fs::path dir = app.data_dir() / "data/templates";
  test::write_file(dir / "a.json", clean_with({{"\"id\": \"clean\"", "\"id\": \"a\""}, {"\"Clean\"", "\"alpha\""}}));
  test::write_file(dir / "b.json", clean_with({{"\"Clean\"", "\"Beta\""}}));
  test::write_file(dir / "mine.json", clean_with({}));
  test::write_file(dir / "e.json", clean_with({{"\"essential\"", "\"Essential\""}, {"\"Clean\"", "\"Anything\""}}));
  test::write_file(dir / "notes.JSON", "not a template");
  test::write_file(dir / "notes.txt", "not a template");
  fs::create_directory(dir / "folder.json");
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);  // never opened for writing

  testing::internal::CaptureStderr();
  const test::Reply reply = app.call("get_invoice_templates");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(names(reply),
            "Beta, Bold, Classic, Clean, Clean, Minimal, Professional, alpha, Compact, Creative, Elegant, Modern, "
            "Corporate, Dark, Vibrant, Fresh, Natural, Statement, Anything");
}

// A file that does not read as a template is named on standard error and left out.
TEST(InvoiceTemplates, AFileThatFailsIsNamedAndTheOthersListed) {
  test::App app;
  const fs::path file = app.data_dir() / "data/templates/broken.json";
  const std::string clean = clean_with({});
  test::write_file(file, clean.substr(0, clean.find(",\n  \"colors\"")) + "\n}");
  testing::internal::CaptureStderr();
  const test::Reply reply = app.call("get_invoice_templates");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to parse template " + file.string() + ": missing field `colors` at line 7 column 1\n");
  EXPECT_EQ(names(reply), kBuiltInOrder);
}

// A colour that is not "#" and six hexadecimal digits takes the "clean" colour of its slot.
TEST(InvoiceTemplates, UnusableColoursFallBackToTheCleanOnes) {
  test::App app;
  fs::remove(app.data_dir() / "data/templates/clean.json");
  test::write_file(app.data_dir() / "data/templates/odd.json",
                   clean_with({{"\"#1e293b\"", "\"red\""},
                               {"\"#3b82f6\"", "\"#ABCDEF\""},
                               {"\"background\": \"#ffffff\"", "\"background\": \"#fff\""},
                               {"\"headerBg\": \"#ffffff\"", "\"headerBg\": \"url(x) #ffffff\""},
                               {"\"#e5e7eb\"", "\"#e5e7eb \""}}));
  const Json list = parse_json(app.call("get_invoice_templates").text);
  const auto odd = std::find_if(list.begin(), list.end(), [](const Json& t) { return t.at("id") == "clean"; });
  ASSERT_NE(odd, list.end());
  EXPECT_EQ(to_json_text(odd->at("colors")),
            R"({"background":"#ffffff","bodyText":"#374151","headerBg":"#ffffff","headerText":"#1e293b",)"
            R"("primary":"#1e293b","secondary":"#ABCDEF","tableBorder":"#e5e7eb","tableHeaderBg":"#f8fafc",)"
            R"("tableHeaderText":"#374151","tableRowAlt":"#f8fafc","totalHighlight":"#3b82f6"})");
}

// A template directory that holds a file of the user's is left as it is at start.
TEST(InvoiceTemplates, AUsersFileKeepsTheBuiltInsOut) {
  test::TempDir base;
  fs::create_directories(base / "data/templates");
  test::write_file(base / "data/templates/mine.json", clean_with({{"\"Clean\"", "\"Mine\""}}));
  test::Runner runner(base / "data");
  EXPECT_EQ(names(runner.call("get_invoice_templates")), "Mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(base / "data/templates"), fs::directory_iterator()), 1);
}

// Hostile files beside the built-ins never end the program or hide the others:
// each is left out alone, named on standard error when it was read and failed.
TEST(InvoiceTemplates, HostileFilesDropOutAlone) {
  test::TempDir base;
  test::Runner(base / "data").call("get_settings");  // the first start writes the built-ins
  const fs::path dir = base / "data/templates";
  const std::string clean = clean_with({});
  test::write_file(dir / "truncated.json", clean.substr(0, clean.find("ential")));
  test::write_file(dir / "huge.json",
                   clean_with({{"Swiss minimalism with a single blue accent", std::string(10'000'000, 'x')}}));
  test::write_file(dir / "latin1.json", clean_with({{"Swiss", "Sw\xefss"}}));
  test::write_file(dir / "deep.json", "{\"x\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') + ", " +
                                          clean.substr(1));

  testing::internal::CaptureStderr();
  std::string first, second;
  {
    test::Runner runner(base / "data");
    first = names(runner.call("get_invoice_templates"));
    second = names(runner.call("get_invoice_templates"));
  }
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, kBuiltInOrder);
  EXPECT_EQ(second, kBuiltInOrder);
  // Twice each (one listing per call), in the file system's order.
  const std::string truncated =
      "Failed to parse template " + (dir / "truncated.json").string() + ": EOF while parsing a string at line 5 column 18\n";
  const std::string deep =
      "Failed to parse template " + (dir / "deep.json").string() + ": recursion limit exceeded at line 1 column 133\n";
  EXPECT_EQ(lines.size(), 2 * (truncated.size() + deep.size())) << lines;
  for (const std::string& line : {truncated, deep}) {
    const size_t at = lines.find(line);
    ASSERT_NE(at, std::string::npos) << lines;
    EXPECT_NE(lines.find(line, at + 1), std::string::npos) << lines;
  }
}

}  // namespace
}  // namespace hw
