#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/input/Clipboard.h"
#include "tests/engine/input/InputFixture.h"

namespace engine::testing {
namespace {

class ClipboardTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    Clipboard::Reset();
  }
  void TearDown() override {
    Clipboard::Reset();
    InputFixture::TearDown();
  }
};

TEST_F(ClipboardTest, InProcessTextRoundTripsWithoutADisplay) {
  ASSERT_FALSE(Clipboard::usesSystemClipboard());
  EXPECT_EQ(Clipboard::text(), "");
  const std::string cases[] = {"12.50;0;-3.25", "坐标：1;2;3", "", "line one\nline two\t"};
  for (const std::string& text : cases) {
    EXPECT_TRUE(Clipboard::setText(text));
    EXPECT_EQ(Clipboard::text(), text);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ClipboardTest, TextEndsAtItsFirstNul) {
  Clipboard::setText(std::string("kept\0dropped", 12));
  EXPECT_EQ(Clipboard::text(), "kept");
}

// SDL's dummy video driver needs no display and keeps its own clipboard:
// with video up, text goes through SDL, not the in-process buffer.
TEST_F(ClipboardTest, GoesThroughSdlWhileItsVideoIsUp) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (saved) {
    setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  if (!up) GTEST_SKIP() << "SDL has no dummy video driver: " << SDL_GetError();

  Clipboard::Reset();
  EXPECT_TRUE(Clipboard::usesSystemClipboard());
  EXPECT_TRUE(Clipboard::setText("from the host"));
  EXPECT_EQ(Clipboard::text(), "from the host");
  // Another program writing the desktop's clipboard is seen.
  ASSERT_EQ(SDL_SetClipboardText("from elsewhere"), 0);
  EXPECT_EQ(Clipboard::text(), "from elsewhere");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  EXPECT_FALSE(Clipboard::usesSystemClipboard());
  EXPECT_EQ(Clipboard::text(), "");  // the in-process buffer was never written
}

}  // namespace
}  // namespace engine::testing
