// The pieces under the file downloads: the block writer, the hasher that
// reads the written file back, and the cross-process lock.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/io/File.h"
#include "engine/web/BufferedFileWriter.h"
#include "engine/web/FileLock.h"
#include "engine/web/WrittenFileHasher.h"
#include "tests/engine/io/TempFolder.h"

namespace engine::webtest {
namespace {

// The product i * 13 alone repeats every 256 bytes, so a block shifted by a multiple of 256 would
// look right. Adding i / 4093 moves the pattern on by one every 4093 bytes: byte 4093 is 218 where
// the product alone gives 217.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 4093) & 0xff);
  return bytes;
}

// The span only views the text, so the text must outlive every use of the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FileWritingTest, BlocksLandInOrderWhateverTheChunkSizes) {
  engine::testing::TempFolder folder;
  const auto path = folder / "out.bin";
  // Odd chunks, chunks across block edges and chunks larger than a block.
  const std::string bytes = Pattern(BufferedFileWriter::kBlockSize * 5 + 12345);
  const std::size_t chunks[] = {1, 7, 4093, BufferedFileWriter::kBlockSize - 3, 65536,
                                BufferedFileWriter::kBlockSize * 2 + 5};
  BufferedFileWriter writer;
  ASSERT_TRUE(writer.Open(path, false));
  std::size_t at = 0;
  // The sizes are used in rotation, and min cuts the last chunk to what is left.
  for (std::size_t i = 0; at < bytes.size(); ++i) {
    const std::size_t take = std::min(chunks[i % std::size(chunks)], bytes.size() - at);
    ASSERT_TRUE(writer.Write(Bytes(std::string_view(bytes).substr(at, take))));
    at += take;
  }
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(writer.fileBytes(), bytes.size());
  EXPECT_EQ(File::ReadAllText(path), bytes);

  // Appending continues the file; opening afresh truncates it.
  ASSERT_TRUE(writer.Open(path, true));
  // Opening for append counts the bytes already in the file, so fileBytes is the file's size and
  // not the amount written since opening.
  EXPECT_EQ(writer.fileBytes(), bytes.size());
  ASSERT_TRUE(writer.Write(Bytes("tail")) && writer.Close());
  EXPECT_EQ(File::ReadAllText(path), bytes + "tail");
  ASSERT_TRUE(writer.Open(path, false) && writer.Write(Bytes("new")) && writer.Close());
  EXPECT_EQ(File::ReadAllText(path), "new");
}

TEST(FileWritingTest, NothingIsWrittenOnceThePathNamesAnotherFile) {
  const struct {
    const char* name;
    bool replace;  // another file now at the path, else the path is gone
  } cases[] = {{"renamed into place", false}, {"replaced by another writer", true}};
  for (const auto& c : cases) {
    engine::testing::TempFolder folder;
    const auto part = folder / "f.part";
    const auto done = folder / "f";
    BufferedFileWriter writer;
    ASSERT_TRUE(writer.Open(part, false));
    // Flushing puts "first" into the file before the rename; otherwise it could still be waiting
    // in the buffer.
    ASSERT_TRUE(writer.Write(Bytes("first")) && writer.Flush()) << c.name;
    // An open file follows its rename, so without a check of the path, later writes would end up
    // in the finished file under its new name.
    std::filesystem::rename(part, done);
    if (c.replace) std::ofstream(part) << "theirs";
    // The failure may surface in Write or only in Flush, so the pair is judged as one.
    EXPECT_FALSE(writer.Write(Bytes(std::string(BufferedFileWriter::kBlockSize, 'x'))) && writer.Flush()) << c.name;
    EXPECT_FALSE(writer.Close()) << c.name;
    EXPECT_NE(writer.error().find("moved or replaced"), std::string::npos) << writer.error();
    EXPECT_EQ(File::ReadAllText(done), "first") << c.name;
    if (c.replace) {
      EXPECT_EQ(File::ReadAllText(part), "theirs") << c.name;
    }
  }
}

TEST(FileWritingTest, DigestIsOfTheFileNotOfWhatTheWriterMeant) {
  engine::testing::TempFolder folder;
  const auto path = folder / "f.part";
  const std::string bytes = Pattern(WrittenFileHasher::kReadSize * 2 + 777);
  std::ofstream(path, std::ios::binary) << bytes.substr(0, 1000);

  // Kept bytes, then more as they are written.
  WrittenFileHasher hasher(HashAlgorithm::SHA256);
  ASSERT_TRUE(hasher.Start(path));
  // Advance takes the total number of bytes written so far, not the increase, which is why the
  // later call passes the full size.
  hasher.Advance(1000);
  {
    // The scope closes the stream, so the bytes have reached the file before the hasher is told
    // about them.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes.substr(1000);
  }
  hasher.Advance(bytes.size());
  std::uint64_t hashed = 0;
  // FinishHex also reports through its argument how many bytes went into the digest. A missing
  // digest turns into an empty string and fails the comparison.
  EXPECT_EQ(hasher.FinishHex(hashed).value_or(""), StreamHasher::HashFile(HashAlgorithm::SHA256, path).value());
  EXPECT_EQ(hashed, bytes.size());

  // Bytes someone else added behind the writer's back are in the digest.
  ASSERT_TRUE(hasher.Start(path));
  hasher.Advance(bytes.size());
  { std::ofstream(path, std::ios::binary | std::ios::app) << "extra"; }
  // The five extra bytes were not announced through Advance; finishing reads on to the real end of
  // the file.
  const auto digest = hasher.FinishHex(hashed);
  EXPECT_EQ(hashed, bytes.size() + 5);
  EXPECT_EQ(digest.value_or(""), StreamHasher::HashFile(HashAlgorithm::SHA256, path).value());

  EXPECT_FALSE(hasher.Start(folder / "missing"));
  // A failed Start leaves nothing to finish, even though this hasher completed earlier runs.
  EXPECT_FALSE(hasher.FinishHex(hashed));
}

TEST(FileWritingTest, LockExcludesAnotherProcessAndDiesWithIt) {
  engine::testing::TempFolder folder;
  const auto lockPath = folder / "f.lock";
  // One pipe lets the child report its lock attempt, the other lets the parent end the child, so
  // the steps run in a fixed order without sleeping.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  // The child leaves only through _exit, so no destructors run in it: the inherited temporary
  // folder is not deleted, and the lock is still held when the process ends.
  if (child == 0) {
    FileLock lock;
    const char taken = lock.TryLock(lockPath) == FileLock::Outcome::Taken ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(2);
    char go = 0;
    if (::read(release[0], &go, 1) != 1) ::_exit(2);
    ::_exit(go == 'k' ? 0 : 1);  // 'k': exit while holding it
  }
  char taken = 0;
  // This read blocks until the child has tried the lock, so the parent's own attempt cannot come
  // first.
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ASSERT_EQ(taken, 'y');

  FileLock mine;
  EXPECT_EQ(mine.TryLock(lockPath), FileLock::Outcome::Busy);
  EXPECT_TRUE(FileLock::IsHeld(lockPath));
  const char go = 'k';
  ASSERT_EQ(::write(release[1], &go, 1), 1);
  int status = 0;
  // Waiting for the child guarantees that it is gone before the lock is tried again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The holder died without unlocking: the kernel let go for it.
  EXPECT_EQ(mine.TryLock(lockPath), FileLock::Outcome::Taken);
  // A second lock of this very process is refused too.
  FileLock again;
  // Ownership belongs to the FileLock object and not to the process, so two objects here exclude
  // each other just as two processes do.
  EXPECT_EQ(again.TryLock(lockPath), FileLock::Outcome::Busy);
  mine.Unlock();
  EXPECT_FALSE(FileLock::IsHeld(lockPath));
  EXPECT_EQ(again.TryLock(lockPath), FileLock::Outcome::Taken);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

}  // namespace
}  // namespace engine::webtest
