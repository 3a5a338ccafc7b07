/*
 * Exercises a texture's pixel store in memory: encoding to PNG and back, failed loads, reads and
 * writes outside the edges, and the state after the pixels are given up. Texel (0, 0) is the
 * bottom-left one throughout, while image files count rows from the top.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

TEST(Texture2DTest, PngRoundTripKeepsPixelsAndBottomLeftOrigin) {
  Texture2D texture(3, 2);
  texture.SetPixel32(0, 0, {255, 0, 0, 255});    // bottom-left
  texture.SetPixel32(2, 1, {0, 0, 255, 128});    // top-right
  texture.SetPixel(1, 1, Color(0, 1, 0, 1));
  texture.Apply();

  const std::vector<std::uint8_t> png = texture.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  // In the file, row 0 is the top: the bottom-left texel is the last row's first pixel.
  const Image file = Image::Decode(png);
  // Texel row y lands in file row height - 1 - y. With a height of 2, texel (0, 0) is found in row
  // 1 and texel (2, 1) in row 0.
  EXPECT_EQ(file.GetPixel(0, 1), (Image::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(file.GetPixel(2, 0), (Image::Rgba{0, 0, 255, 128}));

  // The texture starts without a given size, so the width and height checked below must come from
  // the PNG.
  Texture2D loaded;
  ASSERT_TRUE(loaded.LoadImage(png));
  EXPECT_EQ(loaded.width(), 3);
  EXPECT_EQ(loaded.height(), 2);
  EXPECT_EQ(loaded.GetPixels32(), texture.GetPixels32());
  EXPECT_EQ(loaded.GetPixel32(2, 1), (Color32{0, 0, 255, 128}));
  EXPECT_GT(loaded.revision(), 0u);
}

TEST(Texture2DTest, MalformedBytesLeaveTheTextureAsItWas) {
  Debug::SetConsoleOutput(false);
  Texture2D texture(2, 2);
  texture.SetPixel32(1, 1, {9, 9, 9, 9});
  // The bytes open like a PNG signature and then depart from it, so looking at the first four
  // alone would not expose them.
  const std::vector<std::uint8_t> junk{0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(texture.LoadImage(junk));
  EXPECT_EQ(texture.width(), 2);
  EXPECT_EQ(texture.GetPixel32(1, 1), (Color32{9, 9, 9, 9}));
  Debug::SetConsoleOutput(true);
}

TEST(Texture2DTest, OutOfRangeReadsFollowTheWrapMode) {
  // A 4-texel row 10, 11, 12, 13 (red channel).
  Texture2D texture(4, 1);
  for (int x = 0; x < 4; ++x) texture.SetPixel32(x, 0, {static_cast<std::uint8_t>(10 + x), 0, 0, 255});
  struct Case {
    TextureWrapMode mode;
    int x;
    int expected;
  };
  // With 4 texels, Repeat takes x modulo 4: 5 reads texel 1 and -1 reads texel 3. Mirror runs 0 1
  // 2 3 3 2 1 0 and starts over every 8, so 9 reads texel 1. MirrorOnce reflects a single time and
  // then stays at the end: 5 reads texel 2, while 20 stops at texel 0.
  const Case cases[] = {
      {TextureWrapMode::Repeat, 5, 11},      {TextureWrapMode::Repeat, -1, 13},
      {TextureWrapMode::Clamp, 9, 13},       {TextureWrapMode::Clamp, -3, 10},
      {TextureWrapMode::Mirror, 4, 13},      {TextureWrapMode::Mirror, -1, 10},
      {TextureWrapMode::Mirror, 9, 11},      {TextureWrapMode::MirrorOnce, 5, 12},
      {TextureWrapMode::MirrorOnce, 20, 10}, {TextureWrapMode::MirrorOnce, -2, 11},
  };
  for (const Case& c : cases) {
    texture.setWrapMode(c.mode);
    EXPECT_EQ(texture.GetPixel32(c.x, 0).r, c.expected) << "mode " << static_cast<int>(c.mode) << " x " << c.x;
  }
}

TEST(Texture2DTest, WritesOutsideAreIgnoredAndUnreadableTexturesRefuse) {
  Debug::SetConsoleOutput(false);
  Texture2D texture(2, 2);
  // Writes do not follow the wrap mode as reads do. Both positions lie one step outside the width
  // of 2 and must leave every texel at its default.
  texture.SetPixel32(2, 0, {1, 1, 1, 1});
  texture.SetPixel32(-1, 0, {1, 1, 1, 1});
  for (const Color32& c : texture.GetPixels32()) EXPECT_EQ(c, Color32());

  // Passing true gives up the readable pixels. The size survives, but reads then return the
  // default color and encoding returns no bytes, each without crashing.
  texture.Apply(true);
  EXPECT_FALSE(texture.isReadable());
  EXPECT_EQ(texture.width(), 2);
  Debug::Capture capture;
  EXPECT_EQ(texture.GetPixel32(0, 0), Color32());
  EXPECT_TRUE(texture.EncodeToPNG().empty());
  EXPECT_TRUE(capture.Contains("not readable", LogType::Error));
  Debug::SetConsoleOutput(true);
}

}  // namespace
}  // namespace engine
