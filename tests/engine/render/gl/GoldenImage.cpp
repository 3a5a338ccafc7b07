/*
 * Compares a drawn image with a stored PNG and, when they differ, leaves pictures that show where.
 * MatchesGolden either rewrites the golden or loads it, checks the sizes, and counts the differing
 * pixels. On a mismatch it saves the actual image and, for equal sizes, a difference picture.
 * Counting and difference picture share Near, so the red pixels are the ones counted.
 */
#include "tests/engine/render/gl/GoldenImage.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestFolder.h"

namespace engine::test {
namespace {

// Compares four channels, alpha included. A gap equal to the tolerance passes: with 4, 100 against
// 104 is near and 105 is not.
bool Near(const std::uint8_t* a, const std::uint8_t* b, int tolerance) {
  for (int c = 0; c < 4; ++c)
    if (std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])) > tolerance) return false;
  return true;
}

// Both images must have the same size, since one index, computed from a's width, reads both.
Image Difference(const Image& a, const Image& b, int tolerance) {
  Image diff(a.width(), a.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      // Four bytes a pixel, row by row: in an image 8 wide, (2, 1) starts at byte (8 + 2) * 4 =
      // 40.
      const std::size_t i = (static_cast<std::size_t>(y) * a.width() + x) * 4;
      const bool same = Near(&a.pixels()[i], &b.pixels()[i], tolerance);
      diff.SetPixel(x, y, same ? Image::Rgba{0, 0, 0, 255} : Image::Rgba{255, 0, 0, 255});
    }
  return diff;
}

}  // namespace

int CountDifferentPixels(const Image& a, const Image& b, int tolerance) {
  // One more than a has pixels, a total no real count reaches: 65 for an 8 x 8 image.
  if (a.width() != b.width() || a.height() != b.height()) return a.width() * a.height() + 1;
  int count = 0;
  for (std::size_t i = 0; i < a.pixels().size(); i += 4)
    if (!Near(&a.pixels()[i], &b.pixels()[i], tolerance)) ++count;
  return count;
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name, int tolerance) {
  const std::filesystem::path golden =
      std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/engine/render/golden" / (name + ".png");
  const char* update = std::getenv("CORVANE_UPDATE_GOLDEN");
  // Just the value "1" updates. This comes before the load, so a golden that does not exist yet
  // can be created.
  if (update != nullptr && std::string(update) == "1") {
    if (!actual.SavePng(golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }
  const Image expected = Image::Load(golden);
  if (expected.empty()) return ::testing::AssertionFailure() << "no golden image " << golden;
  const bool sameSize = expected.width() == actual.width() && expected.height() == actual.height();
  // -1 marks a size mismatch, so 0 can mean nothing but a match.
  const int different = sameSize ? CountDifferentPixels(actual, expected, tolerance) : -1;
  if (different == 0) return ::testing::AssertionSuccess();

  const std::filesystem::path folder = corvane::test::TestFolder("render-golden");
  std::filesystem::create_directories(folder);
  const std::filesystem::path actualPath = folder / (name + ".actual.png");
  const std::filesystem::path diffPath = folder / (name + ".diff.png");
  // Saved before the two failure kinds part, as both messages name it.
  actual.SavePng(actualPath);
  auto failure = ::testing::AssertionFailure();
  if (!sameSize)
    failure << name << ": size " << actual.width() << "x" << actual.height() << ", golden " << expected.width() << "x"
            << expected.height();
  else {
    Difference(actual, expected, tolerance).SavePng(diffPath);
    failure << name << ": " << different << " pixels differ by more than " << tolerance << "; difference " << diffPath;
  }
  return failure << "; actual " << actualPath << "; expected " << golden;
}

}  // namespace engine::test
