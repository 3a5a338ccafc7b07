/*
 * Draws sprites with materials through the GL renderer and compares single pixels with colours
 * worked out from the shader code. The scene tests assign materials to renderers, draw, and read
 * back the frame. Meanwhile the fixture records warnings and errors, so a fallback to the standard
 * shader shows both in the picture and in the log. The last test draws nothing: it checks the
 * rules of the shader registry, which is keyed by name and reached through static calls, so
 * registrations are not tied to a fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteDrawList.h"
#include "tests/engine/render/gl/GlSceneTest.h"

namespace engine::test {
namespace {

constexpr Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255);

// There is no model matrix, so a_position must already be in world space when it reaches this
// stage. The sprite's own colour is not read either; tinting comes only from the fragment stage's
// _Tint.
constexpr const char* kFillVertex = R"(#version 300 es
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_viewProjection;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_viewProjection * vec4(a_position, 1.0); }
)";

// The texture's alpha times a tint scaled by _Fill, over a second texture's red.
constexpr const char* kFillFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _Mask;
uniform vec4 _Tint;
uniform float _Fill;
out vec4 fragColor;
void main() {
  fragColor = vec4(_Tint.rgb * _Fill + vec3(0.0, 0.0, texture(_Mask, v_uv).r), texture(_MainTex, v_uv).a);
}
)";

class MaterialDrawingTest : public GlSceneTest {
 protected:
  // The listener goes in after the base set-up, so messages logged by that set-up are not counted
  // against a test.
  void SetUp() override {
    GlSceneTest::SetUp();
    token = Application::logMessageReceived().Add([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Warning || type == LogType::Error) logged.push_back(message);
    });
  }
  // The listener captures this, so it must be removed while the fixture still exists. Removing it
  // first also keeps the base tear-down's messages out of the record.
  void TearDown() override {
    Application::logMessageReceived().Remove(token);
    GlSceneTest::TearDown();
  }

  // The property list supplies the defaults: a white _Tint and a _Fill of 1, with no value for the
  // two textures. Passing another fragment source keeps the valid vertex stage, so a build failure
  // can be pinned on the fragment stage.
  static void RegisterFill(const std::string& name, const char* fragment = kFillFragment) {
    Shader::Register(MakeRef<Shader>(name, kFillVertex, fragment,
                                     std::vector<ShaderProperty>{{"_MainTex", ShaderPropertyType::Texture, {}},
                                                                 {"_Mask", ShaderPropertyType::Texture, {}},
                                                                 {"_Tint", ShaderPropertyType::Color, {1, 1, 1, 1}},
                                                                 {"_Fill", ShaderPropertyType::Float, {1, 0, 0, 0}}}));
  }

  // Counts log lines that contain the text; a line with several matches still adds one.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : logged) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  Application::LogEvent::Token token{};
  std::vector<std::string> logged;
};

TEST_F(MaterialDrawingTest, PropertiesComeFromBlockThenMaterialThenShaderDefaults) {
  RegisterFill("Test/Fill");
  Camera* camera = MakeCamera();
  Ref<Material> material = MakeRef<Material>("Test/Fill");
  material->SetColor("_Tint", Color(0, 1, 0, 1));
  material->SetTexture("_Mask", Solid(Color32(0, 0, 0, 255)));
  SpriteRenderer* plain = MakeSprite("material only", Solid(kWhite), {-1, 0, 0}, "Default", 0);
  plain->setSharedMaterial(material);
  SpriteRenderer* blocked = MakeSprite("with a block", Solid(kWhite), {1, 0, 0}, "Default", 1);
  blocked->setSharedMaterial(material);
  Ref<MaterialPropertyBlock> block = MakeRef<MaterialPropertyBlock>();
  // The block overrides _Fill and _Mask but leaves _Tint to the material. Green times 0.5 gives
  // 128 in the green channel, and the mask's red of 255 lands in blue, hence the expected (0, 128,
  // 255).
  block->SetFloat("_Fill", 0.5f);
  block->SetTexture("_Mask", Solid(Color32(255, 0, 0, 255)));
  blocked->SetPropertyBlock(block.get());
  MakeSprite("defaults", Solid(kWhite), {0, 1.5f, 0}, "Default", 2)->setSharedMaterial(MakeRef<Material>("Test/Fill"));

  const Image frame = DrawFrame();
  EXPECT_TRUE(SameColor(At(frame, Px(-1), 32), kGreen)) << "the material's tint, the shader's default fill";
  EXPECT_TRUE(SameColor(At(frame, Px(1), 32), Color32(0, 128, 255, 255))) << "the block's fill and mask texture";
  EXPECT_TRUE(SameColor(At(frame, 32, Px(1.5f)), Color32(255, 255, 255, 255))) << "defaults; an unset texture reads white";
  EXPECT_EQ(camera->lastDrawList()->stats().batches, 3u) << "a property block breaks the batch";
  // GoogleTest evaluates the streamed part only when the check fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(MaterialDrawingTest, UnknownShaderDrawsAsTheStandardOneAndWarnsOncePerName) {
  MakeCamera();
  const std::string name = "Missing/Shader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  // Each renderer gets its own Material object with the same unknown name, so a warning per
  // material would be counted twice.
  for (float x : {-1.0f, 1.0f}) {
    SpriteRenderer* r = MakeSprite("s", Solid(kRed), {x, 0, 0});
    r->setSharedMaterial(MakeRef<Material>(name));
    r->sharedMaterial()->setColor(Color(1, 1, 1, 0.5f));
  }
  // The extra frame would expose a warning that is repeated on every draw.
  DrawFrame();
  const Image frame = DrawFrame();
  EXPECT_TRUE(SameColor(At(frame, Px(-1), 32), Color32(128, 0, 0, 255))) << "standard sprite shader, _Color applied";
  EXPECT_TRUE(SameColor(At(frame, Px(1), 32), Color32(128, 0, 0, 255)));
  EXPECT_EQ(Count("Shader '" + name + "' not found"), 1);
}

TEST_F(MaterialDrawingTest, ShaderThatDoesNotBuildDrawsAsTheStandardOne) {
  RegisterFill("Test/Broken", "#version 300 es\nthis is not glsl\n");
  MakeCamera();
  MakeSprite("s", Solid(kGreen), {0, 0, 0})->setSharedMaterial(MakeRef<Material>("Test/Broken"));
  EXPECT_TRUE(SameColor(At(DrawFrame(), 32, 32), kGreen));
  DrawFrame();
  EXPECT_EQ(Count("Shader 'Test/Broken' does not build: fragment shader"), 1);
}

TEST_F(MaterialDrawingTest, RendererMaterialCopyChangesOnlyThatRenderer) {
  MakeCamera();
  Ref<Material> shared = MakeRef<Material>();
  SpriteRenderer* a = MakeSprite("a", Solid(kWhite), {-1, 0, 0});
  SpriteRenderer* b = MakeSprite("b", Solid(kWhite), {1, 0, 0});
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  // material() gives b a copy of its own, whereas sharedMaterial() would hand back the object that
  // a also uses and turn both green.
  b->material()->setColor(Color(0, 1, 0, 1));
  const Image frame = DrawFrame();
  EXPECT_TRUE(SameColor(At(frame, Px(-1), 32), kWhite));
  EXPECT_TRUE(SameColor(At(frame, Px(1), 32), kGreen));
}

TEST(ShaderLibrary, BuiltInCannotBeReplacedAndRegisteredOnesAreFound) {
  Debug::SetConsoleOutput(false);
  EXPECT_FALSE(Shader::Register(MakeRef<Shader>(Shader::kSpriteDefault, "", "", std::vector<ShaderProperty>{})));
  EXPECT_FALSE(Shader::Register(nullptr));
  EXPECT_EQ(Shader::FindOrDefault(""), Shader::spriteDefault());
  // The sources are not valid GLSL, yet registration succeeds: registering a shader does not build
  // it.
  Ref<Shader> custom = MakeRef<Shader>("Test/Found", "v", "f", std::vector<ShaderProperty>{});
  ASSERT_TRUE(Shader::Register(custom));
  EXPECT_EQ(Shader::Find("Test/Found"), custom.get());
  Material material("Test/Found");
  EXPECT_EQ(material.shader(), custom.get());
  // The material must look its name up again after a registration, so a pointer from shader() can
  // go out of date. Since custom still holds the first shader, the two objects have different
  // addresses and comparing pointers is conclusive.
  Ref<Shader> replacement = MakeRef<Shader>("Test/Found", "v2", "f2", std::vector<ShaderProperty>{});
  Shader::Register(replacement);
  EXPECT_EQ(material.shader(), replacement.get()) << "a cached lookup sees a newly registered shader";
  Debug::SetConsoleOutput(true);
}

}  // namespace
}  // namespace engine::test
