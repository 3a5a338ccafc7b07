/*
 * Starts headless graphics with a driver path that leads nowhere and checks that the game loop
 * carries on without pictures. The failure must be logged as one error, camera notices must still
 * arrive, and captures must come back empty. The environment variable has to be changed before the
 * graphics object is built, and is put back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/HeadlessGraphics.h"

namespace engine::test {
namespace {

// Its own executable: the driver search path is read when EGL first starts,
// so nothing in this process may have started it before.
TEST(NoDriverTest, MissingDriverIsAClearErrorAndTheGameRunsOnWithoutPictures) {
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer serves only to tell an unset variable from a set one.
  const char* before = std::getenv("LIBGL_DRIVERS_PATH");
  const std::string saved = before != nullptr ? before : "";
  setenv("LIBGL_DRIVERS_PATH", "/nonexistent-corvane-drivers", 1);
  std::vector<std::string> errors;
  // Added before the graphics object is built, since the error is logged during its construction.
  auto token = Application::logMessageReceived().Add([&](const std::string& message, const std::string&, LogType type) {
    if (type == LogType::Error) errors.push_back(message);
  });
  Debug::SetConsoleOutput(false);
  {
    gl::HeadlessGraphics graphics;
    EXPECT_FALSE(graphics.available());
    EXPECT_FALSE(graphics.error().empty());
    ASSERT_EQ(errors.size(), 1u);
    // Calling rfind with position 0 tests for a prefix; the reason that follows is left open.
    EXPECT_EQ(errors[0].rfind("Rendering is off, nothing will be drawn: ", 0), 0u) << errors[0];
    EXPECT_FALSE(RenderDevice::current().drawsPixels());

    GameObject* eye = GameObject::Create("camera");
    eye->transform()->setPosition({0, 0, -10});
    Camera* camera = eye->AddComponent<Camera>();
    Ref<Texture2D> texture = MakeRef<Texture2D>(4, 4);
    GameObject::Create("sprite")->AddComponent<SpriteRenderer>()->setSprite(
        Sprite::Create(texture, Rect(0, 0, 4, 4), {0.5f, 0.5f}));
    // Two frames give one notice each and the direct Render call a third.
    int postRenders = 0;
    auto post = Camera::onPostRender().Add([&](Camera*) { ++postRenders; });
    Runtime::RunFrames(2);
    camera->Render();
    Camera::onPostRender().Remove(post);
    EXPECT_EQ(postRenders, 3) << "the notices still come";
    EXPECT_FALSE(ScreenCapture::CaptureScreenshotAsTexture());
    EXPECT_FALSE(ScreenCapture::CaptureCamera(*camera));
  }
  Runtime::Shutdown();
  Debug::SetConsoleOutput(true);
  // The listener refers to the local errors vector, so it must go before the function returns.
  Application::logMessageReceived().Remove(token);
  if (before != nullptr)
    setenv("LIBGL_DRIVERS_PATH", saved.c_str(), 1);
  else
    unsetenv("LIBGL_DRIVERS_PATH");
}

}  // namespace
}  // namespace engine::test
