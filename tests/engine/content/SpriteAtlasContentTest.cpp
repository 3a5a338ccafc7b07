/*
 * Takes sprite atlases from JSON document to loaded object in two suites. The fixture suite writes
 * textures, atlas documents and a content.json under root_, builds them and then loads by address
 * through ContentSystem, both directly and through the late-binding requests in
 * SpriteAtlasRequests. The document suite hands text straight to SpriteAtlasDecoder, with no build
 * or content system involved. Each fixture test must call BuildAtlases before loading anything,
 * since that also initialises the content system, and listeners added to atlasRequested() are
 * removed within the test because they refer to its locals.
 */
#include "tests/engine/content/ContentFixture.h"

#include "engine/content/SpriteAtlasDecoder.h"
#include "engine/render/SpriteAtlasRequests.h"
#include "engine/core/Debug.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/GameObject.h"

namespace contenttest {
namespace {

using engine::AsyncOperationHandle;
using engine::AsyncOperationStatus;
using engine::ContentSystem;
using engine::Ref;
using engine::Sprite;
using engine::SpriteAtlas;

// A local "ui" group: the atlas "logintexture" cutting two sprites from
// ui/login.png and one from ui/icon.png (also addressable on its own, as the
// sprite "icon"), and two atlases that only fail when decoded.
class SpriteAtlasContentTest : public ContentFixture {
 protected:
  // Returns void because the fatal ASSERT macros below can only be used in a function without a
  // return value. Everything is written before the build, which reads the finished project folder
  // through content.json.
  void BuildAtlases() {
    const fs::path project = root_ / "project";
    fs::create_directories(project / "ui");
    engine::Texture2D login(64, 32);
    // One blue pixel marks this texture. x = 40 lies in the "cancel" rect, which covers x 32 to
    // 63, and the load test reads it back to show that the pixels came through PNG encoding, build
    // and decoding.
    login.SetPixel(40, 0, engine::Color(0, 0, 1, 1));
    login.Apply();
    engine::File::WriteAllBytes(project / "ui/login.png", login.EncodeToPNG());
    // The 16 x 16 size matters twice: it is the rect the "icon" sprite gets when it names none,
    // and the limit that the oversized atlas breaks.
    engine::File::WriteAllBytes(project / "ui/icon.png", engine::Texture2D(16, 16).EncodeToPNG());
    // Neither this file nor login.png has an asset entry in content.json; they are reached through
    // the atlases that name them.
    WriteText(project / "ui/notes.txt", "not an image");
    // Texture paths are relative to the document's own folder, so "../ui/login.png" seen from
    // atlases/ is ui/login.png. Only "ok" sets every field; "cancel" and "icon" leave fields out
    // so that the defaults can be checked.
    WriteText(project / "atlases/login.spriteatlas.json", R"({"sprites": [
      {"name": "ok", "texture": "../ui/login.png", "rect": [0, 0, 32, 32], "pivot": [0.5, 0], "ppu": 64,
       "border": [1, 2, 3, 4]},
      {"name": "cancel", "texture": "../ui/login.png", "rect": [32, 0, 32, 32]},
      {"name": "icon", "texture": "../ui/icon.png"}]})");
    // A template whose renderer shows an atlas sprite bound late.
    WriteText(project / "ui/button.prefab.json", R"({"name": "Button", "root": {"name": "Button", "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "atlas:logintexture/ok"}}}]}})");
    // The rect is one pixel too wide: 0 + 17 passes the texture's width of 16, while the height of
    // 16 just fits.
    WriteText(project / "atlases/oversized.spriteatlas.json",
              R"({"sprites": [{"name": "big", "texture": "../ui/icon.png", "rect": [0, 0, 17, 16]}]})");
    // The first sprite is good, so the reported path has to point at sprites[1], not merely at the
    // first entry.
    WriteText(project / "atlases/text.spriteatlas.json",
              R"({"sprites": [{"name": "a", "texture": "../ui/icon.png"}, {"name": "b", "texture": "../ui/notes.txt"}]})");
    // The option ppu=32 belongs to the standalone address "icon". It gives the load test a value
    // that differs from the default of 100.
    WriteText(project / "content.json", R"({"name": "atlases", "localLoadPath": "{ContentOut}/local", "groups": [
      {"name": "ui", "location": "local", "assets": [
        {"path": "atlases/login.spriteatlas.json", "address": "logintexture"},
        {"path": "ui/icon.png", "address": "icon", "options": "ppu=32"},
        {"path": "atlases/oversized.spriteatlas.json", "address": "oversized"},
        {"path": "atlases/text.spriteatlas.json", "address": "text"},
        {"path": "ui/button.prefab.json", "address": "button"}]}]})");
    // The build succeeds even with the two broken atlases in it, so their errors come up when they
    // are loaded.
    ASSERT_FALSE(BuildProject(project / "content.json").empty());
    ASSERT_TRUE(Initialise());
  }

  // The handle is an out parameter so that the caller can still read its status and error and
  // release it. WaitForCompletion is expected to return true for a failed load too; failure shows
  // as an empty Ref, so callers check the result themselves.
  Ref<SpriteAtlas> LoadAtlas(const std::string& address, AsyncOperationHandle& handle) {
    handle = ContentSystem::instance().LoadAssetAsync<SpriteAtlas>(address);
    EXPECT_TRUE(handle.WaitForCompletion());
    return handle.ResultAs<SpriteAtlas>();
  }
};

TEST_F(SpriteAtlasContentTest, LoadsAnAtlasByAddressWithEachTextureDecodedOnce) {
  BuildAtlases();
  AsyncOperationHandle handle;
  Ref<SpriteAtlas> atlas = LoadAtlas("logintexture", handle);
  ASSERT_TRUE(atlas) << handle.OperationException();
  EXPECT_EQ(atlas->tag(), "logintexture");  // the address the game requests it by
  ASSERT_EQ(atlas->spriteCount(), 3);
  std::vector<std::string> names;
  // GetSprites keeps the order of the document, so the comparison below is exact and not sorted
  // first.
  for (const Ref<Sprite>& sprite : atlas->GetSprites()) names.push_back(sprite->name());
  EXPECT_EQ(names, (std::vector<std::string>{"ok", "cancel", "icon"}));

  Sprite* ok = atlas->GetSprite("ok");
  Sprite* cancel = atlas->GetSprite("cancel");
  Sprite* icon = atlas->GetSprite("icon");
  ASSERT_TRUE(ok && cancel && icon);
  EXPECT_EQ(ok->rect(), engine::Rect(0, 0, 32, 32));
  EXPECT_EQ(ok->pivot(), engine::Vector2(0.5f, 0));
  EXPECT_EQ(ok->pixelsPerUnit(), 64.0f);
  EXPECT_EQ(ok->border(), engine::Vector4(1, 2, 3, 4));
  // Left out: the sprite options' defaults.
  EXPECT_EQ(cancel->rect(), engine::Rect(32, 0, 32, 32));
  EXPECT_EQ(cancel->pivot(), engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(cancel->pixelsPerUnit(), 100.0f);
  EXPECT_EQ(cancel->border(), engine::Vector4::zero());
  // With no rect given, the sprite covers its whole texture.
  EXPECT_EQ(icon->rect(), engine::Rect(0, 0, 16, 16));

  // One texture object per file, shared by its sprites, and really that file.
  EXPECT_EQ(ok->texture(), cancel->texture());
  EXPECT_NE(ok->texture(), icon->texture());
  EXPECT_EQ(ok->texture()->name(), "login");
  EXPECT_EQ(ok->texture()->width(), 64);
  EXPECT_EQ(ok->texture()->GetPixel(40, 0), engine::Color(0, 0, 1, 1));
  EXPECT_TRUE(atlas->CanBindTo(ok));
  EXPECT_TRUE(ok->packed() && cancel->packed() && icon->packed());

  // The packed texture that is also an addressable sprite still loads as one, on its own.
  AsyncOperationHandle single = ContentSystem::instance().LoadAssetAsync<Sprite>("icon");
  ASSERT_TRUE(single.WaitForCompletion());
  ASSERT_EQ(single.Status(), AsyncOperationStatus::Succeeded) << single.OperationException();
  // 32 comes from the address's own options in content.json, so a plain default of 100 would fail
  // here.
  EXPECT_EQ(single.ResultAs<Sprite>()->pixelsPerUnit(), 32.0f);
  // The same image is not enough to bind: this sprite was loaded on its own and is not one the
  // atlas cut, so it is not marked packed either.
  EXPECT_FALSE(atlas->CanBindTo(single.ResultAs<Sprite>().get()));
  EXPECT_FALSE(single.ResultAs<Sprite>()->packed());
  single.Release();

  // Released by object like any other asset: the atlas is the load's result.
  EXPECT_TRUE(ContentSystem::instance().Release(atlas.get()));
  EXPECT_EQ(handle.operation()->referenceCount(), 0);
  EXPECT_FALSE(ContentSystem::instance().Release(atlas.get()));
}

TEST_F(SpriteAtlasContentTest, AnswersAtlasRequestsWithTheLoadedAtlas) {
  BuildAtlases();
  std::vector<Ref<SpriteAtlas>> answers;
  const auto answer = [&](Ref<SpriteAtlas> atlas) { answers.push_back(std::move(atlas)); };
  // With no listener, Request returns false and does not call the answer; answers is still empty
  // further down.
  EXPECT_FALSE(engine::SpriteAtlasRequests::Request("logintexture", answer));  // nobody listens yet

  // What the game's asset manager does: load the tag as an atlas, answer when done.
  std::vector<AsyncOperationHandle> loads;
  // The completion lambda copies the callback, because the reference passed in need not outlive
  // this call while the load finishes later. The handles are kept in loads so that they can be
  // released at the end.
  const auto token = engine::SpriteAtlasRequests::atlasRequested().Add(
      [&](const std::string& tag, const engine::SpriteAtlasRequests::Answer& callback) {
        loads.push_back(ContentSystem::instance().LoadAssetAsync<SpriteAtlas>(tag));
        loads.back().Completed([callback](AsyncOperationHandle done) { callback(done.ResultAs<SpriteAtlas>()); });
      });
  // The load of "nobody" is meant to fail, so console output is turned off first.
  engine::Debug::SetConsoleOutput(false);
  EXPECT_TRUE(engine::SpriteAtlasRequests::Request("logintexture", answer));
  // True only says that a listener took the request. That no such atlas exists is learned later,
  // from the empty answer.
  EXPECT_TRUE(engine::SpriteAtlasRequests::Request("nobody", answer));
  EXPECT_TRUE(answers.empty());  // answered later, from a frame
  // Fatal on purpose: the checks below index answers[0] and answers[1], and expect them in the
  // order of the requests.
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return answers.size() == 2; }, 30));
  // The listener holds loads by reference, so it must be gone before this test's locals are.
  engine::SpriteAtlasRequests::atlasRequested().Remove(token);

  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->tag(), "logintexture");
  EXPECT_NE(answers[0]->GetSprite("cancel"), nullptr);
  EXPECT_FALSE(answers[1]);  // no such atlas: answered with none
  for (AsyncOperationHandle& load : loads) load.Release();
}

// A renderer loaded with a late-bound atlas sprite raises the request itself
// and shows the atlas's sprite once the listener answers.
TEST_F(SpriteAtlasContentTest, ALoadedRendererAsksForItsAtlasAndShowsItsSprite) {
  BuildAtlases();
  std::vector<std::string> asked;
  std::vector<AsyncOperationHandle> loads;
  const auto token = engine::SpriteAtlasRequests::atlasRequested().Add(
      [&](const std::string& tag, const engine::SpriteAtlasRequests::Answer& callback) {
        asked.push_back(tag);
        loads.push_back(ContentSystem::instance().LoadAssetAsync<SpriteAtlas>(tag));
        loads.back().Completed([callback](AsyncOperationHandle done) { callback(done.ResultAs<SpriteAtlas>()); });
      });
  // Nothing in this test calls Request. Loading the template is what makes its renderer ask, so
  // the listener has to be in place before this line.
  AsyncOperationHandle button = ContentSystem::instance().LoadAssetAsync<engine::GameObject>("button");
  ASSERT_TRUE(button.WaitForCompletion());
  Ref<engine::GameObject> root = button.ResultAs<engine::GameObject>();
  ASSERT_TRUE(root);
  engine::SpriteRenderer* renderer = root->GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(renderer, nullptr);
  // The tag is the part of "atlas:logintexture/ok" between the prefix and the slash, and it is
  // asked for exactly once. "ok" then picks the sprite inside the atlas.
  EXPECT_EQ(asked, std::vector<std::string>{"logintexture"});
  // The renderer has a sprite object whether or not the answer has come; isLateBound() tells the
  // two states apart.
  ASSERT_NE(renderer->sprite(), nullptr);
  // The answer may already have come while the template's load was waited
  // for (the wait advances every load); else it comes from a frame.
  ASSERT_TRUE(engine::Runtime::RunUntil([&] { return !renderer->sprite()->isLateBound(); }, 30));
  engine::SpriteAtlasRequests::atlasRequested().Remove(token);
  ASSERT_EQ(loads.size(), 1u);
  Ref<SpriteAtlas> atlas = loads[0].ResultAs<SpriteAtlas>();
  ASSERT_TRUE(atlas);
  // Compares pointers: the renderer shows the very object the atlas holds, not an equal copy.
  EXPECT_EQ(renderer->sprite(), atlas->GetSprite("ok"));
  EXPECT_TRUE(atlas->CanBindTo(renderer->sprite()));
  for (AsyncOperationHandle& load : loads) load.Release();
  button.Release();
}

TEST_F(SpriteAtlasContentTest, AtlasesThatDoNotDecodeFailTheirLoadNamingWhereAndWhy) {
  BuildAtlases();
  engine::Debug::SetConsoleOutput(false);
  // Each reason runs from the address through the document's path and the JSON path to the cause,
  // so a message that loses one of these parts fails the test.
  const struct {
    const char* address;
    const char* reason;
  } cases[] = {
      {"oversized",
       "asset oversized: sprite atlas atlases/oversized.spriteatlas.json: $.sprites[0].rect: not inside the texture "
       "\"ui/icon.png\" (16 x 16)"},
      {"text",
       "asset text: sprite atlas atlases/text.spriteatlas.json: $.sprites[1].texture: \"ui/notes.txt\" is not a PNG "
       "or JPEG image"},
  };
  for (const auto& c : cases) {
    AsyncOperationHandle handle;
    EXPECT_FALSE(LoadAtlas(c.address, handle)) << c.address;
    EXPECT_EQ(handle.Status(), AsyncOperationStatus::Failed) << c.address;
    // Searches for the reason instead of comparing whole strings, which leaves room for text
    // around it.
    EXPECT_NE(handle.OperationException().find(c.reason), std::string::npos) << handle.OperationException();
    // A failed load still has a handle to release.
    handle.Release();
  }
  // A failed atlas does not spoil the good one from the same bundle.
  AsyncOperationHandle good;
  EXPECT_TRUE(LoadAtlas("logintexture", good));
  good.Release();
}

TEST(SpriteAtlasDocumentTest, MalformedDocumentsAreRefusedWithTheirJsonPath) {
  // Splices extra fields in after the texture, so the argument starts with a comma. For example,
  // `, "ppu": 0` gives {"sprites": [{"name": "a", "texture": "a.png", "ppu": 0}]}.
  const auto sprite = [](const std::string& extra) {
    return R"({"sprites": [{"name": "a", "texture": "a.png")" + extra + "}]}";
  };
  // The text is a std::string and not a const char*, because the sprite helper returns temporaries
  // that would be gone before the loop runs. Reasons are matched as prefixes, so some stop before
  // the end of the message.
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"{", "$: not valid JSON"},
      {"[]", "$: expected an object"},
      {R"({"sprite": []})", "$.sprite: unknown key"},
      {R"({"sprites": {}})", "$.sprites: expected an array"},
      {R"({"sprites": [5]})", "$.sprites[0]: expected an object"},
      {R"({"sprites": [{"texture": "a.png"}]})", "$.sprites[0].name: expected a non-empty string"},
      {R"({"sprites": [{"name": "", "texture": "a.png"}]})", "$.sprites[0].name: expected a non-empty string"},
      {R"({"sprites": [{"name": "a"}]})", "$.sprites[0].texture: expected a string"},
      {sprite(R"(, "size": 3)"), "$.sprites[0].size: unknown key"},
      {R"({"sprites": [{"name": "a", "texture": "a.png"}, {"name": "a", "texture": "b.png"}]})",
       "$.sprites[1].name: \"a\" is used twice (also sprites[0])"},
      {R"({"sprites": [{"name": "a", "texture": "../../a.png"}]})",
       "$.sprites[0].texture: \"../../a.png\" is not a path inside the bundle"},
      {R"({"sprites": [{"name": "a", "texture": "/etc/a.png"}]})", "$.sprites[0].texture: \"/etc/a.png\" is not a path"},
      {R"({"sprites": [{"name": "a", "texture": "a.png#ppu=5"}]})", "$.sprites[0].texture: sprite options go in"},
      {sprite(R"(, "rect": [0, 0, 1])"), "$.sprites[0].rect: expected 4 numbers"},
      {sprite(R"(, "rect": [-1, 0, 4, 4])"), "$.sprites[0].rect: x and y must not be negative"},
      {sprite(R"(, "rect": "0,0,4,4")"), "$.sprites[0].rect: expected a number or an array of numbers"},
      {sprite(R"(, "pivot": [0.5, "0"])"), "$.sprites[0].pivot: expected a number or an array of numbers"},
      {sprite(R"(, "pivot": [0.5])"), "$.sprites[0].pivot: expected 2 numbers"},
      {sprite(R"(, "ppu": 0)"), "$.sprites[0].ppu: expected a number above 0"},
      {sprite(R"(, "ppu": [64, 64])"), "$.sprites[0].ppu: expected a number above 0"},
      {sprite(R"(, "border": [0, -1, 0, 0])"), "$.sprites[0].border: expected 4 numbers"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that an error left by the previous one cannot satisfy the check.
    engine::SpriteAtlasDecoder::Document document;
    std::string error;
    EXPECT_FALSE(engine::SpriteAtlasDecoder::Parse("atlases/a.spriteatlas.json", c.text, document, error)) << c.text;
    EXPECT_TRUE(error.starts_with(c.reason)) << c.text << "\n  gave: " << error;
  }
}

TEST(SpriteAtlasDocumentTest, TexturePathsAreRelativeToTheDocumentAndStayInsideTheRoot) {
  // An entry of nullopt means the path must be refused. Backslashes count as separators, and "."
  // and doubled slashes drop out. From a/b.spriteatlas.json, "x/../../../y.png" goes to a/x, back
  // to a, to the root and then above it, so it is refused; "" and "." name no file at all.
  const struct {
    const char* document;
    const char* texture;
    std::optional<std::string> entry;
  } cases[] = {
      {"atlases/a.spriteatlas.json", "../ui/x.png", "ui/x.png"},
      {"atlases/a.spriteatlas.json", "x.png", "atlases/x.png"},
      {"a.spriteatlas.json", "./sub//x.png", "sub/x.png"},
      {"a/b/c.spriteatlas.json", "..\\x.png", "a/x.png"},
      {"a.spriteatlas.json", "../x.png", std::nullopt},
      {"a/b.spriteatlas.json", "x/../../../y.png", std::nullopt},
      {"a.spriteatlas.json", "", std::nullopt},
      {"a.spriteatlas.json", ".", std::nullopt},
      {"a.spriteatlas.json", "/x.png", std::nullopt},
      {"a.spriteatlas.json", "C:/x.png", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::SpriteAtlasDecoder::ResolveEntry(c.document, c.texture), c.entry) << c.document << " + " << c.texture;
  }

  // Every texture is listed once, in order of first use, with the sprite that first named it.
  engine::SpriteAtlasDecoder::Document document;
  std::string error;
  // "b.png" and "./b.png" both resolve to ui/b.png. Duplicates are found on the resolved path, so
  // three sprites give two textures.
  ASSERT_TRUE(engine::SpriteAtlasDecoder::Parse("ui/a.spriteatlas.json", R"({"sprites": [
      {"name": "a", "texture": "b.png"}, {"name": "b", "texture": "a.png"}, {"name": "c", "texture": "./b.png"}]})",
                                                document, error))
      << error;
  ASSERT_EQ(document.textures.size(), 2u);
  EXPECT_EQ(document.textures[0].entry, "ui/b.png");
  EXPECT_EQ(document.textures[1].entry, "ui/a.png");
  // firstSprite is an index into the document's sprites: a.png is first named by the second
  // sprite, index 1.
  EXPECT_EQ(document.textures[1].firstSprite, 1u);
  // Sprites hold the resolved path too, not the "./b.png" that was written.
  EXPECT_EQ(document.sprites[2].texture, "ui/b.png");
}

}  // namespace
}  // namespace contenttest
