#include "platform/web_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace hw::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the page build is embedded under its path, byte for byte, and
// nothing else is: a size or a file left over from an older build shows here.
TEST(WebFiles, MatchThePageBuildByteForByte) {
  const fs::path dist = HOURWICK_WEB_DIST;
  ASSERT_TRUE(fs::exists(dist / "index.html")) << dist;
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
    on_disk.insert(path);
    const auto embedded = find_web_file(path);
    ASSERT_TRUE(embedded) << path << " is not embedded";
    const std::vector<std::uint8_t> expected = read_bytes(entry.path());
    ASSERT_EQ(embedded->size(), expected.size()) << path;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), embedded->begin())) << path << " differs";
  }
  std::set<std::string> embedded_paths;
  for (const WebFile& f : web_files()) embedded_paths.insert(std::string(f.path));
  EXPECT_EQ(embedded_paths, on_disk);
  EXPECT_TRUE(on_disk.count("/index.html"));
  EXPECT_TRUE(on_disk.count("/mini-timer.html"));
}

TEST(WebFiles, LookupIsExact) {
  const std::uint8_t a[] = {'a'};
  const std::uint8_t b[] = {'b', 'b'};
  const WebFile table[] = {{"/index.html", a}, {"/assets/x.js", b}};
  EXPECT_EQ(find_file(table, "/index.html")->size(), 1u);
  EXPECT_EQ(find_file(table, "/assets/x.js")->size(), 2u);
  for (const char* miss : {"index.html", "/index.html/", "/INDEX.HTML", "/assets/", "/assets/y.js", "/", "",
                           "/assets/../index.html", "/index.html?x=1"}) {
    EXPECT_FALSE(find_file(table, miss)) << miss;
  }
  EXPECT_FALSE(find_web_file("/assets/no-such-file.js"));
}

}  // namespace
}  // namespace hw::platform
