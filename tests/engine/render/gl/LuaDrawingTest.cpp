/*
 * Runs a Lua script against a real scene and checks the pixels it produced. The fixture adds a
 * script state bound to the global type registry to the headless scene. C++ builds the camera and
 * sprite, the script finds them by name, sets the target and tint and renders, and C++ reads the
 * texture back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "tests/engine/render/gl/GlSceneTest.h"

namespace engine::test {
namespace {

// Scripts reach render targets, one-off renders, property blocks and shader lookup.
class LuaDrawingTest : public GlSceneTest {
 protected:
  void SetUp() override {
    GlSceneTest::SetUp();
    // The types have to be in the registry before Bind hands it to the state, and binding comes
    // before Start.
    EnsureRenderTypesRegistered();
    state_ = std::make_unique<LuaState>();
    state_->Bind(TypeRegistry::Global());
    state_->Start();
  }
  void TearDown() override {
    // Scripts can still hold engine objects, such as the global `target` below, so the state goes
    // before the base shuts the runtime down.
    state_.reset();
    GlSceneTest::TearDown();
  }

  ::testing::AssertionResult Run(const std::string& code) {
    // Collects what is logged while the script runs, so a failed Lua assert shows its message in
    // the test output.
    Debug::Capture capture;
    if (state_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }

  std::unique_ptr<LuaState> state_;
};

TEST_F(LuaDrawingTest, ScriptRendersACameraIntoATextureWithABlockTint) {
  Camera* stick = MakeCamera("Stick");
  // Disabled, so the picture comes from the script's own Render call and not from a frame.
  stick->setEnabled(false);
  MakeSprite("Model", Solid(Color32(255, 255, 255, 255)), {0, 0, 0});
  // The Lua asserts check values on the script side: an int set in the block reads back as int and
  // float, a copied block keeps its colour, and an unknown shader name gives nil. `target` is a
  // global, so it stays referenced after the chunk ends.
  ASSERT_TRUE(Run(R"(
    local camera = Engine.GameObject.Find("Stick"):GetComponent("Camera")
    target = Engine.RenderTexture.New(32, 32, 16)
    assert(target.width == 32 and target.depth == 16)
    camera.targetTexture = target
    local block = Engine.MaterialPropertyBlock.New()
    assert(block.isEmpty)
    block:SetColor("_Color", Engine.Color.New(0, 1, 0, 1))
    block:SetInt("_GridSize", 128)
    assert(block:GetInt("_GridSize") == 128 and block:GetFloat("_GridSize") == 128)
    local model = Engine.GameObject.Find("Model"):GetComponent("SpriteRenderer")
    model:SetPropertyBlock(block)
    assert(model:HasPropertyBlock())
    local back = Engine.MaterialPropertyBlock.New()
    model:GetPropertyBlock(back)
    assert(back:GetColor("_Color").g == 1 and back:GetColor("_Color").r == 0)
    camera:Render()
    assert(Engine.Shader.Find("Sprites/Default") ~= nil)
    assert(Engine.Shader.Find("No/Such") == nil)
  )"));
  RenderTexture* target = stick->targetTexture();
  ASSERT_NE(target, nullptr);
  RenderTexture::setActive(target);
  Ref<Texture2D> copy = MakeRef<Texture2D>(32, 32);
  ASSERT_TRUE(copy->ReadPixels(Rect(0, 0, 32, 32), 0, 0));
  RenderTexture::setActive(nullptr);
  // The sprite covers texels 12 to 19 of 32. White multiplied by the block's colour gives pure
  // green, while (2, 2) lies outside and shows the black background.
  EXPECT_TRUE(SameColor(copy->GetPixel32(16, 16), Color32(0, 255, 0, 255))) << "white sprite, the block's green _Color";
  EXPECT_TRUE(SameColor(copy->GetPixel32(2, 2), Color32(0, 0, 0, 255)));
}

}  // namespace
}  // namespace engine::test
