/*
 * Checks that images survive encoding, decoding and flipping, and that bad input yields an empty
 * image plus a logged error. A small picture with distinct pixels is the common input, so a
 * swapped channel, row or column would show up in the comparison. The JPEG case makes its own data
 * with stb_image_write, since the image under test is asked only to decode that format.
 */
#include "engine/io/Image.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/io/File.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

// A 3x2 picture whose every pixel differs, alpha included.
Image SamplePicture() {
  Image image(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Pixel (2, 1), for example, becomes {80, 100, 10, 135}; the values stay within 0 to 255 for
      // this size.
      image.SetPixel(x, y, {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(100 * y),
                            static_cast<std::uint8_t>(7 + x + y), static_cast<std::uint8_t>(255 - 60 * x)});
    }
  }
  return image;
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
  const Image original = SamplePicture();
  const std::vector<std::uint8_t> png = original.EncodePng();
  ASSERT_GE(png.size(), 8u);
  // The first byte of a PNG signature is not a letter, so the readable part starts at index 1.
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
  EXPECT_EQ(png[3], 'G');

  const Image decoded = Image::Decode(png);
  ASSERT_EQ(decoded.width(), 3);
  ASSERT_EQ(decoded.height(), 2);
  EXPECT_EQ(decoded.pixels(), original.pixels());
  EXPECT_EQ(decoded.GetPixel(2, 1), original.GetPixel(2, 1));

  testing::TempFolder folder;
  ASSERT_TRUE(original.SavePng(folder / "pic.png"));
  EXPECT_EQ(Image::Load(folder / "pic.png").pixels(), original.pixels());
}

TEST(ImageTest, TopRowComesFirstAndFlipsToBottom) {
  Image image = SamplePicture();
  // Taken as copies, because the flip rewrites the pixels they came from.
  const Image::Rgba topLeft = image.GetPixel(0, 0);
  const Image::Rgba bottomLeft = image.GetPixel(0, 1);
  image.FlipVertically();
  EXPECT_EQ(image.GetPixel(0, 0), bottomLeft);
  EXPECT_EQ(image.GetPixel(0, 1), topLeft);
}

TEST(ImageTest, DecodesJpeg) {
  Image gray(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) gray.SetPixel(x, y, {128, 128, 128, 255});
  }
  std::vector<std::uint8_t> jpeg;
  // The writer may hand over its output in several pieces, so each call appends to the vector
  // passed as context.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  ASSERT_TRUE(stbi_write_jpg_to_func(append, &jpeg, 16, 8, 4, gray.pixels().data(), 90));

  const Image decoded = Image::Decode(jpeg);
  ASSERT_EQ(decoded.width(), 16);
  ASSERT_EQ(decoded.height(), 8);
  const Image::Rgba pixel = decoded.GetPixel(5, 5);
  // JPEG is lossy, hence the tolerance; it also stores no alpha, so the decoded value must be
  // exactly 255.
  EXPECT_NEAR(pixel.r, 128, 4);
  EXPECT_EQ(pixel.a, 255);
}

TEST(ImageTest, MalformedDataGivesAnErrorAndAnEmptyImage) {
  const std::vector<std::uint8_t> png = SamplePicture().EncodePng();
  const std::vector<std::uint8_t> signatureOnly(png.begin(), png.begin() + 8);
  const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  std::vector<std::uint8_t> badChunk = png;
  // A PNG starts with 33 bytes of signature and IHDR chunk and ends with a 12-byte IEND chunk. The
  // flips leave those intact and damage what lies between.
  for (std::size_t i = 40; i < badChunk.size() - 12; ++i) badChunk[i] ^= 0x5a;
  std::vector<std::uint8_t> garbage(300);
  // A fixed seed gives the same bytes on each run with the same C library.
  std::srand(7);
  for (auto& b : garbage) b = static_cast<std::uint8_t>(std::rand());

  const std::vector<std::uint8_t>* inputs[] = {&signatureOnly, &truncated, &badChunk, &garbage};
  for (const auto* input : inputs) {
    // A new capture per input keeps the count at one instead of adding up over the loop.
    Debug::Capture log;
    const Image image = Image::Decode(*input);
    EXPECT_TRUE(image.empty());
    EXPECT_TRUE(image.pixels().empty());
    EXPECT_EQ(log.Count(LogType::Error), 1);
  }

  Debug::Capture log;
  EXPECT_TRUE(Image::Decode({}).empty());
  testing::TempFolder folder;
  ASSERT_TRUE(File::WriteAllBytes(folder / "bad.png", truncated));
  EXPECT_TRUE(Image::Load(folder / "bad.png").empty());
  EXPECT_TRUE(log.Contains("bad.png", LogType::Error));
}

}  // namespace
}  // namespace engine
