/*
 * Builds an atlas from two named sprites on one texture and checks lookup by name, membership by
 * identity, refusal of bad input and release on destruction. The last test repeats the lookups
 * through the reflected class, the way a script reaches them. The fixture keeps its own references
 * to the sprites and the atlas, so the tests can compare pointers and still call the atlas after
 * it has been destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

// Sprites get their name only after creation, and the atlas looks them up by that name, so every
// atlas entry in these tests goes through here unless it is meant to be unnamed.
Ref<Sprite> Named(const Ref<Texture2D>& texture, const Rect& rect, const std::string& name) {
  Ref<Sprite> sprite = Sprite::Create(texture, rect, Vector2(0.5f, 0.5f));
  sprite->setName(name);
  return sprite;
}

class SpriteAtlasTest : public ::testing::Test {
 protected:
  // The two sprites are the left and right 32 x 32 halves of the 64 x 32 texture.
  void SetUp() override {
    texture = MakeRef<Texture2D>(64, 32);
    ok = Named(texture, Rect(0, 0, 32, 32), "ok");
    cancel = Named(texture, Rect(32, 0, 32, 32), "cancel");
    atlas = SpriteAtlas::Create("login", {ok, cancel});
    ASSERT_TRUE(atlas);
  }

  Ref<Texture2D> texture;
  Ref<Sprite> ok;
  Ref<Sprite> cancel;
  Ref<SpriteAtlas> atlas;
};

TEST_F(SpriteAtlasTest, FindsItsOwnSpritesByNameAndKnowsThemByIdentity) {
  EXPECT_EQ(atlas->tag(), "login");
  EXPECT_EQ(atlas->name(), "login");
  EXPECT_EQ(atlas->spriteCount(), 2);
  // The shared sprite, every time: no copies.
  EXPECT_EQ(atlas->GetSprite("cancel"), cancel.get());
  EXPECT_EQ(atlas->GetSprite("cancel"), atlas->GetSprite("cancel"));
  EXPECT_EQ(atlas->GetSprite("Cancel"), nullptr);  // names are case-sensitive
  EXPECT_EQ(atlas->GetSprite(""), nullptr);
  // The list keeps the order in which the sprites were given to Create.
  EXPECT_EQ(atlas->GetSprites(), (std::vector<Ref<Sprite>>{ok, cancel}));

  EXPECT_TRUE(atlas->CanBindTo(atlas->GetSprite("ok")));
  // An equal sprite that is not the atlas's own does not bind, nor does nothing.
  Ref<Sprite> lookalike = Named(texture, Rect(0, 0, 32, 32), "ok");
  EXPECT_FALSE(atlas->CanBindTo(lookalike.get()));
  EXPECT_FALSE(atlas->CanBindTo(nullptr));

  Ref<SpriteAtlas> empty = SpriteAtlas::Create("empty", {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->spriteCount(), 0);
  EXPECT_EQ(empty->GetSprite("ok"), nullptr);
}

// A refused atlas yields a null Ref, and the reason is both returned through the error string and
// logged once.
TEST_F(SpriteAtlasTest, CreateRefusesMissingEmptyAndRepeatedNames) {
  Debug::SetConsoleOutput(false);
  Ref<Sprite> unnamed = Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2());
  Ref<Sprite> dead = Named(texture, Rect(0, 0, 8, 8), "dead");
  // The Ref in dead still points at the object after this, but the object counts as destroyed. The
  // atlas must treat such a sprite like a null one.
  Object::DestroyImmediate(dead.get());
  // The reasons are compared in full, index included. For a repeated name the index is that of the
  // later sprite: in {ok, cancel, another "ok"} it is 2, not 0.
  const struct {
    std::vector<Ref<Sprite>> sprites;
    std::string reason;
  } cases[] = {
      {{ok, nullptr}, "sprites[1]: no sprite"},
      {{dead}, "sprites[0]: no sprite"},
      {{ok, unnamed}, "sprites[1].name: empty"},
      {{ok, cancel, Named(texture, Rect(0, 0, 4, 4), "ok")}, "sprites[2].name: \"ok\" is used twice"},
      {{ok, ok}, "sprites[1].name: \"ok\" is used twice"},
  };
  for (const auto& c : cases) {
    // A new capture for each case starts the count from zero, so exactly one error is expected
    // every time.
    Debug::Capture capture;
    std::string error;
    EXPECT_FALSE(SpriteAtlas::Create("bad", c.sprites, &error)) << c.reason;
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(capture.Count(LogType::Error), 1) << c.reason;
  }
}

TEST_F(SpriteAtlasTest, DestroyingTheAtlasLetsGoOfItsSprites) {
  // The count is taken relative to its value before, because the fixture holds the sprite as well;
  // only the atlas's single reference may go.
  const std::int32_t held = ok->RefCount();
  Object::DestroyImmediate(atlas.get());
  EXPECT_EQ(ok->RefCount(), held - 1);
  // The fixture's Ref keeps the destroyed atlas in memory, so these calls are still valid and must
  // answer as an empty atlas would.
  EXPECT_EQ(atlas->spriteCount(), 0);
  EXPECT_EQ(atlas->GetSprite("ok"), nullptr);
  EXPECT_FALSE(atlas->CanBindTo(ok.get()));
}

TEST_F(SpriteAtlasTest, ScriptsSeeTheEngineMemberNames) {
  EnsureRenderTypesRegistered();
  const ClassInfo* info = TypeRegistry::Global().FindClass("Engine.SpriteAtlas");
  ASSERT_NE(info, nullptr);
  for (const char* field : {"tag", "spriteCount"}) {
    ASSERT_NE(info->FindField(field), nullptr) << field;
    EXPECT_TRUE(info->FindField(field)->isReadOnly()) << field;
  }
  Value value;
  ASSERT_TRUE(info->FindField("tag")->GetValue(atlas.get(), value));
  EXPECT_EQ(value, Value("login"));
  ASSERT_TRUE(info->FindField("spriteCount")->GetValue(atlas.get(), value));
  EXPECT_EQ(value, Value(2));

  // Calls a method by name the way a script binding does: arguments are read from a list of values
  // and the first result is returned. It checks with EXPECT and a null test because gtest's ASSERT
  // macros return without a value, which a lambda returning a Value cannot do.
  const auto call = [&](std::string_view method, std::vector<Value> args) {
    ValueArgReader in(args);
    ValueResultWriter out;
    const MethodInfo* m = info->FindMethod(method);
    EXPECT_NE(m, nullptr) << method;
    if (m != nullptr) {
      EXPECT_TRUE(m->Call(atlas.get(), in, out)) << method << ": " << out.error();
    }
    return out.first();
  };
  EXPECT_EQ(call("GetSprite", {Value("cancel")}).AsObject(), cancel.get());
  EXPECT_EQ(call("GetSprite", {Value("nobody")}).AsObject(), nullptr);
  EXPECT_EQ(call("GetSprites", {}), Value(Value::List{Value(ok), Value(cancel)}));
  EXPECT_EQ(call("CanBindTo", {Value(ok)}), Value(true));
  // An empty Value is accepted as the argument and gives false, just as nullptr does in the direct
  // call.
  EXPECT_EQ(call("CanBindTo", {Value()}), Value(false));
}

}  // namespace
}  // namespace engine
