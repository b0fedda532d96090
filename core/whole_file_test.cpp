#include "core/whole_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "tests/test_support.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A file written over an earlier one replaces it whole and keeps its permission
// bits; a link put at the target is replaced by the file, and the file it
// pointed to stays as it was.
TEST(WholeFile, ReplacesTheTargetAndNeverFollowsALink) {
  test::TempDir dir;
  const fs::path target = dir / "report.csv";
  test::write_file(target, "an earlier, longer content");
  ::chmod(target.c_str(), 0600);
  EXPECT_EQ(write_whole_file(target.string(), "new"), std::nullopt);
  EXPECT_EQ(test::read_file(target), "new");
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const fs::path elsewhere = dir / "elsewhere.txt";
  test::write_file(elsewhere, "not to be touched");
  const fs::path link = dir / "link.csv";
  fs::create_symlink(elsewhere, link);
  EXPECT_EQ(write_whole_file(link.string(), "written"), std::nullopt);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(test::read_file(link), "written");
  EXPECT_EQ(test::read_file(elsewhere), "not to be touched");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"elsewhere.txt", "link.csv", "report.csv"}));
}

// A write that fails part-way (here at a file size limit) and a writer dropped
// before its commit both leave the earlier file as it was and nothing beside it.
TEST(WholeFile, AFailedOrAbandonedWriteLeavesTheEarlierFile) {
  test::TempDir dir;
  const fs::path target = dir / "a.pdf";
  test::write_file(target, "earlier");

  struct rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const auto answer = write_whole_file(target.string(), std::string(10000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(answer, "File too large (os error 27)");
  EXPECT_EQ(test::read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.pdf"});

  {
    WholeFile file(target.string());
    file.write("never committed");
    const auto names = names_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(names.begin()->starts_with(".a.pdf.partial-")) << *names.begin();
  }
  EXPECT_EQ(test::read_file(target), "earlier");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"a.pdf"});

  EXPECT_EQ(write_whole_file((dir / "missing" / "a.pdf").string(), "x"), "No such file or directory (os error 2)");
  EXPECT_EQ(write_whole_file((dir.path().string() + "/"), "x"), "Is a directory (os error 21)");
}

// A partial file that a killed run left is removed by the next write of the
// same file; one that a running writer holds locked is not.
TEST(WholeFile, RemovesOnlyStalePartials) {
  test::TempDir dir;
  const fs::path stale = dir / ".a.pdf.partial-1";
  test::write_file(stale, "left behind");
  WholeFile running((dir / "b.pdf").string());
  EXPECT_EQ(write_whole_file((dir / "a.pdf").string(), "x"), std::nullopt);
  EXPECT_FALSE(fs::exists(stale));
  remove_stale_partials(dir.path().string(), "b.pdf");
  running.write("y");
  running.commit();
  EXPECT_EQ(test::read_file(dir / "b.pdf"), "y");
}

}  // namespace
}  // namespace hw
