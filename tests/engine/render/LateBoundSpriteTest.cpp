/*
 * Checks that a sprite renderer loaded with an atlas address first holds a placeholder sprite and
 * swaps it for the real one once an atlas is supplied. The fixture listens for atlas requests and
 * stores each tag with its answer callback instead of answering, so a test decides when and with
 * what to reply. Loading a scene fills those lists, AnswerAll then calls the stored callbacks, and
 * the renderers' sprites are compared. The parsing of the addresses is checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/PackageAssetResolver.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteAddress.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteAtlasRequests.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/io/TempFolder.h"

namespace engine {
namespace {

// Renderers given an "atlas:<tag>/<name>" sprite ask for the atlas and take
// its sprite when the answer comes, whenever it comes.
class LateBoundSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderTypesRegistered();
    // Must be in place before a scene is loaded, because the requests are sent during the load.
    // Only storing the answer here is what makes the binding late.
    token_ = SpriteAtlasRequests::atlasRequested().Add([this](const std::string& tag, const SpriteAtlasRequests::Answer& answer) {
      tags_.push_back(tag);
      answers_.push_back(answer);
    });
    Ref<Texture2D> texture = MakeRef<Texture2D>(32, 16);
    coin_ = Sprite::Create(texture, Rect(0, 0, 16, 16), Vector2(0.5f, 0.5f));
    coin_->setName("coin");
    atlas_ = SpriteAtlas::Create("ui", {coin_});
  }
  // The handler captures this fixture, so it has to leave the static event before the fixture is
  // destroyed.
  void TearDown() override { SpriteAtlasRequests::atlasRequested().Remove(token_); }

  // The returned references keep the objects alive, so callers must hold them for as long as they
  // use the renderers. A failed load is reported but still returns, which is why a caller may
  // check the count first.
  std::vector<Ref<GameObject>> Load(const std::string& scene) {
    DocumentLoader loader(TypeRegistry::Global(), &resolver_);
    std::vector<Ref<GameObject>> roots;
    std::string error;
    EXPECT_TRUE(loader.BuildSceneRoots("late", scene, roots, &error)) << error;
    return roots;
  }
  // Keeps the answers after calling them, so one test can reply several times to the same
  // requests.
  void AnswerAll(const Ref<SpriteAtlas>& atlas) {
    for (const auto& answer : answers_) answer(atlas);
  }

  // Declared before resolver_, since members are initialised in order and the resolver is built
  // from this folder's path.
  testing::TempFolder folder_;
  PackageAssetResolver resolver_{folder_.path().string()};
  Event<std::string, SpriteAtlasRequests::Answer>::Token token_ = 0;
  std::vector<std::string> tags_;
  std::vector<SpriteAtlasRequests::Answer> answers_;
  Ref<Sprite> coin_;
  Ref<SpriteAtlas> atlas_;
};

constexpr const char* kTwoCoins = R"({"objects": [
  {"name": "A", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "atlas:ui/coin"}}}]},
  {"name": "B", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "atlas:ui/coin"}}}]}]})";

TEST_F(LateBoundSpriteTest, EveryRendererAsksAndTakesTheAtlasSpriteOfItsName) {
  const auto roots = Load(kTwoCoins);
  ASSERT_EQ(roots.size(), 2u);
  // Two renderers with the same address make two requests; they are not merged.
  EXPECT_EQ(tags_, (std::vector<std::string>{"ui", "ui"}));
  SpriteRenderer* a = roots[0]->GetComponent<SpriteRenderer>();
  SpriteRenderer* b = roots[1]->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(a->sprite() && a->sprite()->isLateBound());
  EXPECT_EQ(a->sprite()->atlasTag(), "ui");
  EXPECT_EQ(a->sprite()->name(), "coin");
  EXPECT_EQ(a->sprite()->texture(), nullptr);

  AnswerAll(atlas_);
  EXPECT_EQ(a->sprite(), coin_.get());
  EXPECT_EQ(b->sprite(), coin_.get());
}

TEST_F(LateBoundSpriteTest, AnswersThatCannotApplyLeaveTheRendererAlone) {
  const auto roots = Load(kTwoCoins);
  SpriteRenderer* changed = roots[0]->GetComponent<SpriteRenderer>();
  SpriteRenderer* waiting = roots[1]->GetComponent<SpriteRenderer>();
  // Kept to compare by identity: a useless answer must leave this very object in place, not a new
  // placeholder.
  Sprite* placeholder = waiting->sprite();
  Ref<Sprite> other = Sprite::Create(Ref<Texture2D>(coin_->texture()), Rect(16, 0, 16, 16), Vector2(0.5f, 0.5f));
  changed->setSprite(other);  // given another sprite meanwhile: keeps it

  AnswerAll(nullptr);  // no atlas
  EXPECT_EQ(waiting->sprite(), placeholder);
  Ref<Sprite> stone = Sprite::Create(Ref<Texture2D>(coin_->texture()), Rect(16, 0, 16, 16), Vector2(0.5f, 0.5f));
  stone->setName("stone");
  // The tag fits but the sprite name does not, so the renderer goes on waiting.
  AnswerAll(SpriteAtlas::Create("ui", {stone}));  // an atlas without the name
  EXPECT_EQ(waiting->sprite(), placeholder);

  // The stored answer for this renderer is still called below and must cope with its target being
  // gone.
  Object::DestroyImmediate(roots[1].get());  // destroyed before the answer
  AnswerAll(atlas_);
  EXPECT_EQ(changed->sprite(), other.get());
}

TEST_F(LateBoundSpriteTest, AtlasAddressesMustNameATagAndASprite) {
  SpriteAddress parsed;
  std::string error;
  ASSERT_TRUE(SpriteAddress::Parse("atlas:login/btn_ok", parsed, error)) << error;
  EXPECT_EQ(parsed.atlasTag, "login");
  EXPECT_EQ(parsed.atlasSprite, "btn_ok");
  EXPECT_TRUE(parsed.path.empty());
  // In turn: nothing after the prefix, no slash, an empty tag and an empty sprite name. The error
  // must show the expected form.
  for (const char* bad : {"atlas:", "atlas:login", "atlas:/btn", "atlas:login/"}) {
    EXPECT_FALSE(SpriteAddress::Parse(bad, parsed, error)) << bad;
    EXPECT_NE(error.find("atlas:<tag>/<sprite name>"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
