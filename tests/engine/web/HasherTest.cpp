/*
 * Tests that StreamHasher and BackgroundHasher agree with known digests and with each other. Both
 * take bytes through Update and return hex from FinishHex. The background one works in blocks
 * through a queue, so its sizes are chosen around kBlockSize and beyond what the queue holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/web/BackgroundHasher.h"
#include "engine/web/StreamHasher.h"

namespace engine::webtest {
namespace {

// The span borrows the string's memory. Several calls pass a temporary, which lives until Update
// returns and no longer.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(HasherTest, KnownDigests) {
  struct Case {
    HashAlgorithm algorithm;
    const char* input;
    const char* hex;
  };
  for (const Case& c : {Case{HashAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
                        Case{HashAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                        Case{HashAlgorithm::SHA256, "abc",
                             "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
                        Case{HashAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
                        Case{HashAlgorithm::None, "abc", ""}}) {
    StreamHasher stream(c.algorithm);
    stream.Update(Bytes(c.input));
    EXPECT_EQ(stream.FinishHex(), c.hex);
    BackgroundHasher background(c.algorithm);
    background.Update(Bytes(c.input));
    EXPECT_EQ(background.FinishHex(), c.hex);
  }
  // Case is ignored but length is not, so a matching prefix is not enough.
  EXPECT_TRUE(StreamHasher::SameHex("ABCdef", "abcDEF"));
  EXPECT_FALSE(StreamHasher::SameHex("abc", "abcd"));
}

TEST(HasherTest, BackgroundDigestMatchesAcrossBlockEdgesAndReuse) {
  const std::size_t block = BackgroundHasher::kBlockSize;
  // One hasher serves all the sizes, so FinishHex must leave it ready for a new digest.
  BackgroundHasher background(HashAlgorithm::SHA256);
  for (const std::size_t size : {std::size_t{1}, block - 1, block, block + 1, 40 * block + 7}) {
    std::string data(size, '\0');
    // The product alone repeats every 256 bytes. The slow second term shifts the pattern, so
    // blocks that were swapped or sent twice would change the digest.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 1000);
    StreamHasher reference(HashAlgorithm::SHA256);
    reference.Update(Bytes(data));
    // Uneven pieces, more than the queue holds, so the producer has to wait.
    for (std::size_t at = 0; at < size;) {
      const std::size_t piece = std::min<std::size_t>(size - at, 100003);
      background.Update(Bytes(data).subspan(at, piece));
      at += piece;
    }
    EXPECT_EQ(background.FinishHex(), reference.FinishHex()) << size;
  }
  background.Update(Bytes(std::string(3 * block, 'x')));
  // Dropped while blocks may still be waiting: the digest below must be that of "abc" alone.
  background.Reset();
  background.Update(Bytes("abc"));
  EXPECT_EQ(background.FinishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace engine::webtest
