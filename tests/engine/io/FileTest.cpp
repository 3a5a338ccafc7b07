/*
 * Exercises file writing, reading, copying, moving and deleting against a real temporary folder.
 * Most tests build a fresh folder, act on it through File, then read the result back through File
 * or count entries through Directory. Failures are checked both by the returned bool and, where a
 * log line is expected, by a Debug::Capture that must exist before the failing call. One test
 * forks, because the condition it needs would affect the whole test process.
 */
#include "engine/io/File.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/io/Directory.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

TEST(FileTest, WriteReplacesContentAndLeavesNoTemporaryFile) {
  testing::TempFolder folder;
  const auto target = folder / "save.json";
  ASSERT_TRUE(File::WriteAllText(target, "old"));
  ASSERT_TRUE(File::WriteAllText(target, "new content"));
  EXPECT_EQ(File::ReadAllText(target), "new content");
  EXPECT_EQ(Directory::GetFiles(folder.path()).size(), 1u);

  // Zero bytes inside and at the end show that the length comes from the vector and not from a
  // terminator.
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
  ASSERT_TRUE(File::WriteAllBytes(target, bytes));
  EXPECT_EQ(File::ReadAllBytes(target), bytes);
}

TEST(FileTest, FailedWriteKeepsTheOldContent) {
  testing::TempFolder folder;
  const auto target = folder / "save.json";
  ASSERT_TRUE(File::WriteAllText(target, "old"));

  // A file size limit makes the write fail half-way, as a full disk would.
  // The limit holds for the whole process, so the write runs in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
    // The string below is 1 MiB, far above 4096 bytes, so it cannot fit.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(1 << 20, 'x');
    ::_exit(File::WriteAllText(target, big) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only after a normal exit, so this check must come first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
  EXPECT_EQ(File::ReadAllText(target), "old");
  EXPECT_EQ(Directory::GetFiles(folder.path(), "*").size(), 1u) << "temporary file left behind";
}

TEST(FileTest, WriteIntoMissingFolderFailsWithALogLine) {
  testing::TempFolder folder;
  Debug::Capture log;
  EXPECT_FALSE(File::WriteAllText(folder / "missing/x.txt", "data"));
  EXPECT_TRUE(log.Contains("missing/x.txt", LogType::Error));
}

TEST(FileTest, ReadTellsEmptyFileFromMissingFile) {
  testing::TempFolder folder;
  ASSERT_TRUE(File::WriteAllText(folder / "empty", ""));
  // Starts with one element, so the empty result below proves that the read cleared old content.
  std::vector<std::uint8_t> bytes{1};
  EXPECT_TRUE(File::TryReadAllBytes(folder / "empty", bytes));
  EXPECT_TRUE(bytes.empty());

  Debug::Capture log;
  EXPECT_FALSE(File::TryReadAllBytes(folder / "absent", bytes));
  EXPECT_EQ(File::ReadAllText(folder / "absent"), "");
  EXPECT_TRUE(log.Contains("absent", LogType::Error));
}

TEST(FileTest, CopyMoveAndDeleteRespectExistingTargets) {
  testing::TempFolder folder;
  const auto a = folder / "a", b = folder / "b", c = folder / "c";
  ASSERT_TRUE(File::WriteAllText(a, "A"));
  ASSERT_TRUE(File::WriteAllText(b, "B"));

  EXPECT_FALSE(File::Copy(a, b));
  EXPECT_EQ(File::ReadAllText(b), "B");
  EXPECT_TRUE(File::Copy(a, b, /*overwrite=*/true));
  EXPECT_EQ(File::ReadAllText(b), "A");

  // The refused move must leave its source in place; the overwriting one must remove it.
  ASSERT_TRUE(File::WriteAllText(c, "C"));
  EXPECT_FALSE(File::Move(c, a));
  EXPECT_TRUE(File::Exists(c));
  EXPECT_TRUE(File::Move(c, a, /*overwrite=*/true));
  EXPECT_FALSE(File::Exists(c));
  EXPECT_EQ(File::ReadAllText(a), "C");

  EXPECT_TRUE(File::Delete(a));
  EXPECT_FALSE(File::Exists(a));
  EXPECT_TRUE(File::Delete(a)) << "deleting what is gone is fine";
  EXPECT_FALSE(File::Delete(folder.path())) << "File::Delete does not remove folders";
}

}  // namespace
}  // namespace engine
