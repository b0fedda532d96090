#include "platform/local_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/test_support.h"

namespace hw::platform {
namespace {

TEST(LocalFiles, PathOfARequest) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"receipt://localhost/home/u/receipts/taxi.png", "/home/u/receipts/taxi.png"},
      {"receipt://localhost/home/u/my%20receipts/caf%C3%A9%23.pdf", "/home/u/my receipts/café#.pdf"},
      {"receipt://localhost/home/u/taxi.png?x=1#page=2", "/home/u/taxi.png"},
      // Another scheme, host, port or user; no path; an encoded NUL.
      {"app://localhost/home/u/taxi.png", std::nullopt},
      {"file:///home/u/taxi.png", std::nullopt},
      {"receipt://example.com/home/u/taxi.png", std::nullopt},
      {"receipt://localhost:80/home/u/taxi.png", std::nullopt},
      {"receipt://u@localhost/home/u/taxi.png", std::nullopt},
      {"receipt:///home/u/taxi.png", std::nullopt},
      {"receipt://localhost", std::nullopt},
      {"receipt://localhost/home/u/taxi.png%00.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(local_file_path(c.uri, "receipt"), c.path) << c.uri;
}

// Only an admitted path is opened, and only when it is a regular file: a link
// to one, in place of the file that was admitted, is not followed.
TEST(LocalFiles, OpensOnlyAdmittedRegularFiles) {
  test::TempDir dir;
  const std::filesystem::path png = dir.path() / "taxi.png";
  std::ofstream(png) << "PNG!";
  const std::filesystem::path link = dir.path() / "link.png";
  std::filesystem::create_symlink(png, link);
  const std::filesystem::path fifo = dir.path() / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path folder = dir.path() / "folder.png";
  std::filesystem::create_directory(folder);
  const std::filesystem::path other = dir.path() / "other.png";
  std::ofstream(other) << "other";

  const std::set<std::string> admitted = {png, link, fifo, folder, (dir.path() / "gone.png").string()};
  const LocalFileScheme scheme{"receipt", "main", [&](std::string_view path) { return admitted.count(std::string(path)) > 0; }};
  const auto uri = [](const std::filesystem::path& p) { return "receipt://localhost" + p.string(); };

  const auto opened = open_local_file(uri(png), scheme);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), 4);
  EXPECT_EQ(fcntl(opened->fd(), F_GETFL) & O_ACCMODE, O_RDONLY);
  for (const auto& refused : {link, fifo, folder, other, dir.path() / "gone.png"}) {
    EXPECT_FALSE(open_local_file(uri(refused), scheme)) << refused;
  }
  EXPECT_FALSE(open_local_file(uri(png), LocalFileScheme{"receipt", "main", nullptr}));
}

}  // namespace
}  // namespace hw::platform
