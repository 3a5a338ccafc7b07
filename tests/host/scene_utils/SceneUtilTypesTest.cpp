#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "host/scene_utils/SceneUtilTypes.h"
#include "host/scene_utils/SpriteSequence.h"

namespace {

// Hands out a fresh sprite named after each address.
class SpriteResolver : public engine::AssetResolver {
 public:
  // Answers for any address without an error and keeps the address as the sprite's name, which
  // lets the test see which asset went to which entry.
  engine::Ref<engine::Object> Resolve(std::string_view address, engine::TypeId expected,
                                      std::string& error) override {
    (void)expected;
    (void)error;
    engine::Ref<engine::Sprite> sprite(new engine::Sprite());
    sprite->setName(std::string(address));
    return sprite;
  }
};

// The static initialiser runs once per process, so the types are registered a single time however
// many tests ask. Sealing comes last, after both groups of types are in.
const engine::TypeRegistry& Registry() {
  static const bool once = [] {
    engine::EnsureRenderTypesRegistered();
    Velmora::Util::RegisterSceneUtilTypes(engine::TypeRegistry::Global());
    engine::TypeRegistry::Global().Seal();
    return true;
  }();
  (void)once;
  return engine::TypeRegistry::Global();
}

TEST(SceneUtilTypesTest, ClassesSitUnderTheirModules) {
  const engine::TypeRegistry& r = Registry();
  for (const char* name : {"Velmora.Util.LateUpdateUtil", "Velmora.Util.InGameDirectionUtil",
                           "Velmora.Util.RectUtil", "Velmora.Util.RandomBlock", "Velmora.Util.Integral",
                           "Velmora.Util.Billboard", "Velmora.Util.SpriteItem", "Velmora.Util.SpriteSequence",
                           "Velmora.Util.Sequencer", "Velmora.Util.UndoUtil", "Velmora.Util.TemplateUtil",
                           "Velmora.RandomDesigner.Range", "Velmora.RandomDesigner.RangedValue"})
    EXPECT_NE(r.FindClass(std::string_view(name)), nullptr) << name;
}

TEST(SceneUtilTypesTest, SpriteSequenceLoadsAsADataAsset) {
  SpriteResolver resolver;
  engine::DocumentLoader loader(Registry(), &resolver);
  std::string error;
  // The document gives the type without its module, and the entries carry no type of their own: it
  // has to follow from the list they stand in.
  const auto asset = loader.LoadDataAsset("flag", R"({
    "type": "SpriteSequence",
    "fields": {"sequence": [
      {"fields": {"time": 0.5, "item": {"asset": "flag_0.png"}}},
      {"fields": {"time": 1, "item": {"asset": "flag_1.png"}}}
    ]}})", &error);
  ASSERT_TRUE(asset) << error;
  auto* sequence = asset->As<Velmora::Util::SpriteSequence>();
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->sequence.size(), 2u);
  // The total is the sum of the entry times, 0.5 + 1 = 1.5.
  EXPECT_FLOAT_EQ(sequence->TotalTime(), 1.5f);
  EXPECT_EQ(sequence->sequence[1]->item->name(), "flag_1.png");
}

}  // namespace
