/*
 * Tests how Lua scripts packed as a map and a data file reach the manager's cache. Three sources
 * are covered: the overlay, read at once from saved or shipped files; the small packs, added to
 * the overlay's dictionary; and the full pack, whose dictionary replaces the cache when it loads
 * on its own. Packs load over several frames, so tests wait on the loader or on an operation that
 * also tells success from failure. Broken pairs, early disposal and the choice of pack by device
 * are covered as well.
 */
#include "host/assets/LuaDateAsyncLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "host/boot/DeviceFacts.h"
#include "host/luahost/LuaPackNames.h"
#include "host/luahost/LuaPackOperation.h"
#include "tests/host/assets/LuaPackFixture.h"

namespace assetstest {
namespace {

using engine::LogType;

// One name, game/a, also occurs in the packs and shows which side wins; game/o exists here alone
// and shows whether the overlay's dictionary survived a load.
const PackPair kOverlay = MakePair({{"game/a.lua.bytes", "overlay a"}, {"game/o.lua.bytes", "overlay only"}});

class PackLoaderTest : public LuaPackFixture {};

// The map's line breaks do not change what is read: CR LF, LF only, and a
// single line without any break.
TEST_F(PackLoaderTest, TheFullPackReadsEveryMapForm) {
  struct Case {
    const char* what;
    std::string lineEnd;
    bool lastLineEnd;
    std::vector<PackScript> scripts;
  };
  // The second script is listed with a capital letter and a backslash, yet is looked up below as
  // game/b.lua, so the lookup must not depend on case, separator or the .lua ending.
  const std::vector<Case> cases = {
      {"CR LF", "\r\n", true, {{"game/a.lua.bytes", "A"}, {"Game\\B.lua.bytes", "BB"}}},
      {"LF only", "\n", true, {{"game/a.lua.bytes", "A"}, {"Game\\B.lua.bytes", "BB"}}},
      {"LF only, last line open", "\n", false, {{"game/a.lua.bytes", "A"}, {"Game\\B.lua.bytes", "BB"}}},
      {"one line without break", "\r\n", false, {{"game/a.lua.bytes", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files;
    AddPair(files, "luamap.bytes", "kadata.bytes", MakePair(c.scripts, c.lineEnd, c.lastLineEnd));
    BuildPackContent(files);
    engine::Ref<VeViruzirudo::LuaDateAsyncLoader> loader = Manager().LoadLuaDataAsyncByOld();
    EXPECT_FALSE(loader->IsDone());
    EXPECT_EQ(loader->Progress(), 0.0f);
    ASSERT_TRUE(PackLoaded());
    EXPECT_EQ(loader->Progress(), 1.0f);
    // This compares the dictionary objects themselves, not their contents: loader and cache share
    // one.
    EXPECT_EQ(Cache().luaCaching, loader->dictionary()) << "the full pack's dictionary became the cache";
    EXPECT_EQ(Cache().LuaCacheCount(), c.scripts.size());
    EXPECT_EQ(Script("game/a"), "A");
    // The case with a single line has no second script to look up.
    if (c.scripts.size() > 1) {
      EXPECT_EQ(Script("game/b.lua"), "BB");
    }
    // Each round builds content under the same names, so the cache, the manager and the content
    // system are all cleared before the next one.
    Manager().ReleaseLuas();
    engine::Object::DestroyImmediate(Manager().gameObject());
    engine::ContentSystem::instance().Reset();
  }
}

// The overlay comes from the pair the scripts saved when its data file
// exists, else from the pair shipped in the package's resources.
TEST_F(PackLoaderTest, TheOverlayIsTheSavedPairElseTheShippedOne) {
  struct Case {
    const char* what;
    bool ship;
    const char* saveKey;  // nullptr: no key stored
    bool saveFiles;
    const char* expected;  // game/a in the cache, "(none)" when absent
  };
  // A saved pair counts when its key is a plain, non-empty file name and its files exist. With the
  // empty key the files are saved too, and still the shipped pair is read.
  const std::vector<Case> cases = {
      {"saved and shipped", true, "v7", true, "saved a"},
      {"saved only", false, "v7", true, "saved a"},
      {"key stored, its files never written", true, "v7", false, "overlay a"},
      {"empty key", true, "", true, "overlay a"},
      {"a key that is a path", true, "../../v7", false, "overlay a"},
      {"shipped only", true, nullptr, false, "overlay a"},
      {"none", false, nullptr, false, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both places an overlay can come from are emptied, so that no round finds files of the round
    // before.
    for (const fs::path& folder : {resources_, root_ / "persistent"}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    // The key is kept in the preferences, not in the folders, and has to be removed separately.
    engine::Prefs::DeleteKey("updateSaveKey");
    if (c.ship) ShipOverlay(kOverlay);
    if (c.saveKey != nullptr) {
      if (c.saveFiles) {
        SaveOverlay(c.saveKey, MakePair({{"game/a.lua.bytes", "saved a"}}));
      } else {
        // Stores the key with no files behind it, as if the save had not been completed.
        engine::Prefs::SetString("updateSaveKey", c.saveKey);
      }
    }
    engine::Debug::Capture capture;
    engine::Ref<VeViruzirudo::LuaDateAsyncLoader> loader = Manager().LoadLuaUpdateData();
    EXPECT_EQ(Cache().luaCaching, loader->dictionary());
    EXPECT_EQ(Script("game/a"), c.expected);
    EXPECT_TRUE(capture.Contains("lua addUpdateLuaFile 耗时：", LogType::Warning));
    // The overlay is in the cache already, but done refers to a pack load, and none has been
    // started.
    EXPECT_FALSE(loader->IsDone()) << "reading the overlay starts no load";
    // The case is recognised by its description, so a change to that text in the table must be
    // made here too. The conversion to std::string makes this compare characters instead of
    // pointers.
    if (std::string(c.what) == "a key that is a path") {
      EXPECT_TRUE(capture.Contains("updateSaveKey is not a file name: ../../v7", LogType::Error));
    }
    engine::Object::DestroyImmediate(Manager().gameObject());
  }
}

// A name the overlay holds keeps the overlay's entry; the pack's one is
// skipped with a warning. The small packs add to the overlay's dictionary.
TEST_F(PackLoaderTest, AnOverlayEntryWinsOverASmallPackEntry) {
  // Two names clash on purpose: game/a is in the overlay and the min pack, game/m in the min and
  // minconf packs. In both clashes the entry read first stays.
  std::map<std::string, std::string> files;
  AddPair(files, "min_luamap.bytes", "min_kadata.bytes",
          MakePair({{"game/a.lua.bytes", "min a"}, {"game/m.lua.bytes", "min m"}}));
  AddPair(files, "minconf_luamap.bytes", "minconf_kadata.bytes",
          MakePair({{"game/m.lua.bytes", "conf m"}, {"conf/c.lua.bytes", "conf c"}}));
  AddPair(files, "mintalk_luamap.bytes", "mintalk_kadata.bytes", MakePair({{"talk/t.lua.bytes", "talk t"}}));
  AddPair(files, "mingame_luamap.bytes", "mingame_kadata.bytes", MakePair({{"play/g.lua.bytes", "game g"}}));
  BuildPackContent(files);
  ShipOverlay(kOverlay);
  engine::Ref<VeViruzirudo::LuaDateAsyncLoader> overlay = Manager().LoadLuaUpdateData();
  // Started after the overlay is read, so the warnings found below come from the pack load.
  engine::Debug::Capture capture;
  EXPECT_EQ(Manager().LoadLuaDataAsync(), overlay) << "the small packs reuse the pack loader";
  ASSERT_TRUE(PackLoaded());
  EXPECT_EQ(Script("game/a"), "overlay a");
  EXPECT_EQ(Script("game/o"), "overlay only");
  EXPECT_EQ(Script("game/m"), "min m") << "min is read before conf";
  EXPECT_EQ(Script("conf/c"), "conf c");
  EXPECT_EQ(Script("talk/t"), "talk t");
  EXPECT_EQ(Script("play/g"), "game g");
  EXPECT_TRUE(capture.Contains("---has same key lua--game.a.lua.bytes", LogType::Warning));
  EXPECT_TRUE(capture.Contains("---has same key lua--game.m.lua.bytes", LogType::Warning));
  EXPECT_TRUE(capture.Contains("lua addMinLuaFile 耗时：", LogType::Warning));
  // Still the overlay's own dictionary object: small packs add to it, they do not replace it.
  EXPECT_EQ(Cache().luaCaching, overlay->dictionary());
}

// The small packs as a game gets them: a remote bundle fetched from the
// update server on loopback, then read into the overlay's dictionary.
TEST_F(PackLoaderTest, TheSmallPacksDownloadFromTheServer) {
  std::map<std::string, std::string> files;
  for (const Corvane::LuaPackFileNames& names : Corvane::LuaPackNames::Small()) {
    // The part before the underscore names the pack: min_luamap.bytes gives min, whose single
    // script is then min/s. Each pack thus has a module path of its own and no entry can hide
    // another.
    const std::string pack = names.map.substr(0, names.map.find('_'));  // "min", "minconf", ...
    AddPair(files, names.map, names.data, MakePair({{pack + "/s.lua.bytes", "from " + pack}}));
  }
  StartServer();
  BuildPackContent(files, true);
  ShipOverlay(kOverlay);
  Manager().LoadLuaUpdateData();
  engine::Ref<Corvane::LuaPackOperation> wait = Cache().LoadLuaDataAsync();
  ASSERT_TRUE(FramesUntil([&] { return wait->isDone(); }));
  EXPECT_TRUE(wait->succeeded());
  // A counted request shows that the bundle was fetched from the server and not read from a local
  // folder.
  EXPECT_GT(requests_.load(), 0) << "the bundle came over the network";
  EXPECT_EQ(Script("min/s"), "from min");
  EXPECT_EQ(Script("mingame/s"), "from mingame");
  EXPECT_EQ(Script("game/o"), "overlay only");
  // Two overlay entries plus one script from each of the four small packs.
  EXPECT_EQ(Cache().LuaCacheCount(), 2u + 4u);
}

// Without a "lua_min" label in the catalogs the small-pack request reads
// the full pack, into the same dictionary.
TEST_F(PackLoaderTest, WithoutTheLuaMinLabelTheSmallPackRequestReadsTheFullPack) {
  std::map<std::string, std::string> files;
  AddPair(files, "luamap.bytes", "kadata.bytes", MakePair({{"game/a.lua.bytes", "full a"}}));
  BuildPackContent(files);
  engine::Debug::Capture capture;
  engine::Ref<VeViruzirudo::LuaDateAsyncLoader> loader = Manager().LoadLuaDataAsync();
  // The two handles show which request was made: the one for the full pack is set, the one for the
  // small packs is not.
  EXPECT_TRUE(loader->normalhandles.IsValid());
  EXPECT_FALSE(loader->minhandles.IsValid());
  ASSERT_TRUE(PackLoaded());
  EXPECT_EQ(Script("game/a"), "full a");
  EXPECT_FALSE(capture.Contains("CheckBoolAddressableLabel is have"));
}

// A pair that cannot be read adds nothing and leaves the cache as it was;
// a load that fails still ends, so whoever waits goes on.
TEST_F(PackLoaderTest, ABadFullPackKeepsThePreviousCache) {
  const PackPair good = MakePair({{"game/a.lua.bytes", "full a"}, {"game/b.lua.bytes", "full b"}});
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* error;
  };
  // Each case breaks the good pair in one way, and the last one has no pack at all. In the first,
  // the data is cut to nine bytes, so the map describes more than is there.
  const std::vector<Case> cases = {
      {"truncated data", {{"luamap.bytes", good.map}, {"kadata.bytes", good.data.substr(0, 9)}}, "the data is truncated"},
      {"data half missing", {{"luamap.bytes", good.map}}, "the data is missing"},
      {"map half missing", {{"kadata.bytes", good.data}}, "the map is missing"},
      {"empty map", {{"luamap.bytes", ""}, {"kadata.bytes", good.data}}, "the map is empty"},
      {"no pack at all", {}, "加载luadata 失败！！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildPackContent(c.files);
    ShipOverlay(kOverlay);
    // Keeps the dictionary object itself, so that the check after the failed load can tell an
    // untouched cache from a new one with equal contents.
    const auto overlay = Manager().LoadLuaUpdateData()->dictionary();
    engine::Debug::Capture capture;
    engine::Ref<Corvane::LuaPackOperation> wait = Cache().LoadLuaDataAsyncByOld();
    ASSERT_TRUE(FramesUntil([&] { return wait->isDone(); }));
    // Done and succeeded are separate answers: the wait must end even though nothing was read.
    EXPECT_FALSE(wait->succeeded());
    EXPECT_TRUE(Cache().luaDataLoader->IsDone()) << "a failed load counts as done";
    EXPECT_TRUE(capture.Contains(c.error, LogType::Error));
    EXPECT_EQ(Cache().luaCaching, overlay);
    EXPECT_EQ(Script("game/a"), "overlay a");
    // The overlay lacks game/b, so finding it here would mean that part of the broken pack had
    // been taken over.
    EXPECT_EQ(Script("game/b"), "(none)");
    engine::Object::DestroyImmediate(Manager().gameObject());
    engine::ContentSystem::instance().Reset();
  }
}

TEST_F(PackLoaderTest, ASmallPackWithAMissingHalfIsSkippedAndTheOthersAreRead) {
  // "lua_min" is known, but one half of the conf pack is not in the catalog.
  std::map<std::string, std::string> files;
  AddPair(files, "min_luamap.bytes", "min_kadata.bytes", MakePair({{"game/m.lua.bytes", "min m"}}));
  // Only the map half is stored; the data half made with it is thrown away.
  files["minconf_luamap.bytes"] = MakePair({{"conf/c.lua.bytes", "c"}}).map;
  BuildPackContent(files);
  ShipOverlay(kOverlay);
  Manager().LoadLuaUpdateData();
  engine::Debug::Capture capture;
  engine::Ref<Corvane::LuaPackOperation> wait = Cache().LoadLuaDataAsync();
  ASSERT_TRUE(FramesUntil([&] { return wait->isDone(); }));
  // One pair that could be read is enough for success; the broken one is reported as an error and
  // passed over.
  EXPECT_TRUE(wait->succeeded()) << "the pairs that are whole were read";
  EXPECT_TRUE(capture.Contains("lua pack minconf_luamap.bytes: the data is missing", LogType::Error));
  EXPECT_EQ(Script("game/m"), "min m");
  EXPECT_EQ(Script("conf/c"), "(none)");
  EXPECT_EQ(Script("game/a"), "overlay a");
}

// Disposing of the pack loader while its load runs gives the load back and
// ends the loader unread, so the Lua host's wait goes on; the cache keeps
// its dictionary object, now empty.
TEST_F(PackLoaderTest, DisposeWhileLoadingEndsTheLoaderUnread) {
  std::map<std::string, std::string> files;
  AddPair(files, "luamap.bytes", "kadata.bytes", MakePair({{"game/a.lua.bytes", "full a"}}));
  BuildPackContent(files);
  ShipOverlay(kOverlay);
  Manager().LoadLuaUpdateData();
  // There is no lua_min label in this content, so the request goes to the full pack, as the valid
  // normalhandles confirms. The operation is taken before Dispose because it stands for someone
  // already waiting.
  engine::Ref<Corvane::LuaPackOperation> wait = Cache().LoadLuaDataAsync();
  engine::Ref<VeViruzirudo::LuaDateAsyncLoader> loader = Cache().luaDataLoader;
  ASSERT_TRUE(loader->normalhandles.IsValid());
  loader->Dispose();
  EXPECT_FALSE(loader->normalhandles.IsValid());
  // Done is set by Dispose itself, before another frame runs; the waiting operation notices it in
  // the frames below.
  EXPECT_TRUE(loader->IsDone());
  ASSERT_TRUE(FramesUntil([&] { return wait->isDone(); }));
  EXPECT_FALSE(wait->succeeded());
  // The overlay's two entries are gone as well, because the loader and the cache share the
  // dictionary.
  EXPECT_EQ(Cache().LuaCacheCount(), 0u) << "Dispose empties the dictionary";
}

// On an Android device without 64-bit code every full-pack name carries
// the prefix "android"; elsewhere the names are bare.
TEST_F(PackLoaderTest, AThirtyTwoBitAndroidDeviceReadsTheAndroidFullPack) {
  std::map<std::string, std::string> files;
  AddPair(files, "luamap.bytes", "kadata.bytes", MakePair({{"game/a.lua.bytes", "plain"}}));
  AddPair(files, "androidluamap.bytes", "androidkadata.bytes", MakePair({{"game/a.lua.bytes", "android"}}));
  BuildPackContent(files);
  struct Case {
    bool android;
    bool supports64;
    const char* expected;
  };
  // The prefix needs both conditions: Android with 64-bit code reads the plain pack, and so does
  // another platform without it. One manager serves all three rounds, so each load must also
  // replace the script left by the previous one.
  for (const Case& c : {Case{true, false, "android"}, Case{true, true, "plain"}, Case{false, false, "plain"}}) {
    SCOPED_TRACE(std::to_string(c.android) + std::to_string(c.supports64));
    if (c.android) engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
    Corvane::DeviceFacts::setSupports64Bit(c.supports64);
    Manager().LoadLuaDataAsyncByOld();
    ASSERT_TRUE(PackLoaded());
    EXPECT_EQ(Script("game/a"), c.expected);
    // Platform and device facts are static settings, so both are put back before the next round.
    engine::Application::ClearEmulatedPlatform();
    Corvane::DeviceFacts::setSupports64Bit(true);
  }
}

TEST_F(PackLoaderTest, TheCacheAnswersByModulePathAndNamesWhatItLacks) {
  std::map<std::string, std::string> files;
  // The content system is set up with no packs in it, and no overlay is read yet, so the cache is
  // still null for the first checks.
  BuildPackContent(files);
  engine::Debug::Capture capture;
  EXPECT_EQ(Script("game/a"), "(none)");
  EXPECT_TRUE(capture.Contains("lua cache is null, please preload lua first!", LogType::Error));
  // With nothing cached, releasing logs an error and does no more harm than that.
  Manager().ReleaseLuas();
  EXPECT_TRUE(capture.Contains("lua cache is null, can not release!", LogType::Error));

  ShipOverlay(kOverlay);
  Manager().LoadLuaUpdateData();
  // Drops the messages of the null-cache checks, so that what is found next comes from the lookups
  // below.
  capture.Clear();
  // Lower case, dots for slashes and the ending .lua.bytes turn Game/A into game.a.lua.bytes; a
  // path that already ends in .lua reaches the same key.
  EXPECT_EQ(Script("Game/A"), "overlay a");
  EXPECT_EQ(Script("game/a.lua"), "overlay a");
  EXPECT_EQ(Script("game/none"), "(none)");
  // The error names the converted key, not the module path that was asked for.
  EXPECT_TRUE(capture.Contains("can't found  game.none.lua.bytes in luaCache", LogType::Error));

  // Released, the cache is none again and the loaders are gone.
  Manager().ReleaseLuas();
  EXPECT_EQ(Cache().luaCaching, nullptr);
  EXPECT_EQ(Cache().luaDataLoader, nullptr);
  capture.Clear();
  EXPECT_EQ(Script("game/a"), "(none)");
  EXPECT_TRUE(capture.Contains("lua cache is null, please preload lua first!", LogType::Error));
}

}  // namespace
}  // namespace assetstest
