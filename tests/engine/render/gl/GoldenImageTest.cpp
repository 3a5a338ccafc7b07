/*
 * Exercises the golden comparison with copies of an existing golden, "sorting". An exact copy and
 * a slightly altered one must pass; one changed pixel and another size must fail. For the changed
 * pixel the test also reads the message and both written pictures. The update variable is unset
 * meanwhile, and the output folder is removed after each mismatch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/render/gl/GoldenImage.h"
#include "tests/support/TestFolder.h"

namespace engine::test {
namespace {

// The comparison itself: a changed pixel fails and leaves the pictures to look at.
TEST(GoldenImageTest, MismatchWritesActualAndDifferenceAndNamesThem) {
  // An update run must not write the changed pictures below over the golden.
  const char* update = std::getenv("CORVANE_UPDATE_GOLDEN");
  // Copied before unsetenv, which may invalidate the pointer from getenv.
  const std::string saved = update != nullptr ? update : "";
  unsetenv("CORVANE_UPDATE_GOLDEN");
  // The destructor also runs when an ASSERT returns early. `saved` is declared first and so
  // outlives the reference, and `had` tells an unset variable from an empty one.
  struct Restore {
    const std::string& value;
    bool had;
    ~Restore() {
      if (had) setenv("CORVANE_UPDATE_GOLDEN", value.c_str(), 1);
    }
  } restore{saved, update != nullptr};

  const Image golden = Image::Load(std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/engine/render/golden/sorting.png");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(MatchesGolden(golden, "sorting"));

  Image within = golden;
  Image::Rgba p = within.GetPixel(3, 3);
  // Moves by 3, inside the default tolerance of 4, and away from the nearer end of the range: 254
  // + 3 would wrap to 1.
  p.g = static_cast<std::uint8_t>(p.g < 128 ? p.g + 3 : p.g - 3);
  within.SetPixel(3, 3, p);
  EXPECT_TRUE(MatchesGolden(within, "sorting")) << "inside the tolerance";

  Image changed = golden;
  // Changes a fresh copy, so (3, 3) still equals the golden here and must be black in the
  // difference.
  changed.SetPixel(5, 7, {200, 100, 50, 255});
  const ::testing::AssertionResult result = MatchesGolden(changed, "sorting");
  ASSERT_FALSE(result);
  const std::filesystem::path folder = corvane::test::TestFolder("render-golden");
  const std::string message = result.message();
  EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find((folder / "sorting.actual.png").string()), std::string::npos) << message;
  EXPECT_NE(message.find((folder / "sorting.diff.png").string()), std::string::npos) << message;
  const Image diff = Image::Load(folder / "sorting.diff.png");
  ASSERT_FALSE(diff.empty());
  EXPECT_EQ(diff.GetPixel(5, 7), (Image::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(diff.GetPixel(3, 3), (Image::Rgba{0, 0, 0, 255}));
  // Tolerance 0: the saved picture must hold exactly the pixels that were compared.
  EXPECT_EQ(CountDifferentPixels(Image::Load(folder / "sorting.actual.png"), changed, 0), 0);
  std::filesystem::remove_all(folder);

  EXPECT_FALSE(MatchesGolden(Image(8, 8), "sorting")) << "another size";
  // The size mismatch wrote its actual picture, which created the folder again.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine::test
