#include "platform/folder_guard.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/test_support.h"

namespace hw::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Kind = FolderClaim::Kind;

// Claims `folder` on a thread of its own while this thread runs the main
// context, where the holder answers; `meanwhile` runs once the claim has begun.
FolderClaim claim_beside_main_loop(const fs::path& folder, milliseconds patience = std::chrono::seconds(10),
                                   const std::function<void()>& meanwhile = {}) {
  std::atomic<bool> done{false};
  FolderClaim result;
  std::thread asker([&] {
    result = FolderClaim::claim(folder, patience);
    done = true;
    g_main_context_wakeup(nullptr);
  });
  if (meanwhile) meanwhile();
  while (!done) g_main_context_iteration(nullptr, TRUE);
  asker.join();
  return result;
}

TEST(FolderGuard, ALaterStartThroughAnyPathToTheFolderReachesTheHolder) {
  test::TempDir dir;
  const fs::path folder = dir / "data";
  fs::create_directories(folder / "sub");
  fs::create_directory_symlink(folder, dir / "link");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink("../data", dir / "elsewhere" / "relative");

  FolderClaim first = FolderClaim::claim(folder);
  ASSERT_EQ(first.kind, Kind::Held) << first.reason;
  EXPECT_EQ(first.reason, "");
  int requests = 0;
  first.guard->listen([&requests] { ++requests; });

  const fs::path paths[] = {folder, dir / "link", folder / "sub" / "..", dir / "elsewhere" / "relative"};
  for (const fs::path& path : paths) {
    const int before = requests;
    FolderClaim later = claim_beside_main_loop(path);
    EXPECT_EQ(later.kind, Kind::Handed) << path << ": " << later.reason;
    EXPECT_EQ(later.guard, nullptr) << path;
    EXPECT_EQ(requests, before + 1) << path;
  }

  // Another folder is its own: held beside the first.
  fs::create_directories(dir / "other");
  FolderClaim other = FolderClaim::claim(dir / "other");
  EXPECT_EQ(other.kind, Kind::Held) << other.reason;

  // Once the holder lets go, the next start holds the folder, through a link too.
  first.guard.reset();
  FolderClaim next = FolderClaim::claim(dir / "link");
  EXPECT_EQ(next.kind, Kind::Held) << next.reason;
  EXPECT_EQ(next.reason, "");
  EXPECT_EQ(requests, 4);
}

TEST(FolderGuard, AHolderThatDoesNotAnswerIsReportedNotJoined) {
  test::TempDir dir;
  // Holding the folder but not yet (or never) listening: the later start waits
  // its patience, then says so.
  FolderClaim silent = FolderClaim::claim(dir.path());
  ASSERT_EQ(silent.kind, Kind::Held);
  FolderClaim later = FolderClaim::claim(dir.path(), milliseconds(300));
  EXPECT_EQ(later.kind, Kind::Unreachable);
  EXPECT_EQ(later.reason, "the program running on this data folder did not answer");
  EXPECT_EQ(later.guard, nullptr);

  // A start made while the holder is still starting is answered once it
  // listens; the one that gave up before is not answered then.
  int requests = 0;
  FolderClaim answered = claim_beside_main_loop(dir.path(), std::chrono::seconds(10), [&] {
    silent.guard->listen([&requests] { ++requests; });
  });
  EXPECT_EQ(answered.kind, Kind::Handed) << answered.reason;
  EXPECT_EQ(requests, 1);
}

TEST(FolderGuard, AHolderThatDiesLetsTheNextStartHoldTheFolder) {
  test::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Holds the folder until killed, never answering.
    FolderClaim held = FolderClaim::claim(dir.path());
    const char state = held.kind == Kind::Held ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    for (;;) ::pause();
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'y');
  FolderClaim while_held = FolderClaim::claim(dir.path(), milliseconds(200));
  EXPECT_EQ(while_held.kind, Kind::Unreachable);

  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  FolderClaim after = FolderClaim::claim(dir.path());
  EXPECT_EQ(after.kind, Kind::Held) << after.reason;
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(FolderGuard, AMissingFolderIsLeftForTheDatabaseToReport) {
  test::TempDir dir;
  FolderClaim claim = FolderClaim::claim(dir / "missing");
  EXPECT_EQ(claim.kind, Kind::Unguarded);
  EXPECT_EQ(claim.reason, "");
  EXPECT_EQ(claim.guard, nullptr);
}

}  // namespace
}  // namespace hw::platform
