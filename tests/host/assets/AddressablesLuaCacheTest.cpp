#include "host/assets/AddressablesLuaCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "host/boot/DeviceFacts.h"
#include "host/luahost/LuaPackOperation.h"
#include "tests/host/assets/LuaPackFixture.h"

namespace assetstest {
namespace {

using engine::LogType;

const PackPair kPackage = MakePair({{"game/a.lua.bytes", "package a"}, {"game/b.lua.bytes", "package b"}});

// The pair inside the application package, read by web request from the
// package's streaming assets on an (emulated) Android device.
class BuiltInReadTest : public LuaPackFixture {
 protected:
  void SetUp() override {
    LuaPackFixture::SetUp();
    previousData_ = engine::Application::dataPath();
    previousStreaming_ = engine::Application::streamingAssetsPath();
    engine::Application::setDataPath(root_.string());
    engine::Application::setStreamingAssetsPath((root_ / "StreamingAssets").string());
    engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
    ASSERT_NO_FATAL_FAILURE(BuildPackContent({}));
    ShipOverlay(MakePair({{"game/a.lua.bytes", "overlay a"}}));
    overlay_ = Manager().LoadLuaUpdateData()->dictionary();
  }
  void TearDown() override {
    engine::Application::ClearEmulatedPlatform();
    Corvane::DeviceFacts::setSupports64Bit(true);
    engine::Application::setDataPath(previousData_);
    engine::Application::setStreamingAssetsPath(previousStreaming_);
    LuaPackFixture::TearDown();
  }
  void Package(const std::string& name, const std::string& bytes) {
    contenttest::WriteText(root_ / "StreamingAssets" / name, bytes);
  }
  // Runs the read to its end; its answer.
  bool Read() {
    engine::Ref<Corvane::LuaPackOperation> read = Cache().ReadBuiltInPacks();
    EXPECT_TRUE(FramesUntil([&] { return read->isDone(); }));
    return read->succeeded();
  }

  std::string previousData_;
  std::string previousStreaming_;
  std::shared_ptr<Corvane::LuaDictionary> overlay_;
};

TEST_F(BuiltInReadTest, ThePackagePairReplacesTheCache) {
  Package("luamap.bytes", kPackage.map);
  Package("kadata.bytes", kPackage.data);
  engine::Debug::Capture capture;
  ASSERT_TRUE(Read());
  EXPECT_NE(Cache().luaCaching, overlay_) << "a new dictionary, the overlay is not carried over";
  EXPECT_EQ(Script("game/a"), "package a");
  EXPECT_EQ(Cache().LuaCacheCount(), 2u);
  for (const std::string& line : {std::string("getTestLua  luaMap"), std::string("getTestLua luaMap Length2"),
                                  std::string("getTestLua  luaData"),
                                  "getTestLua  luaData Length" + std::to_string(kPackage.data.size()),
                                  std::string("AddressablesManager.Instance.luaCaching2")}) {
    EXPECT_TRUE(capture.Contains(line, LogType::Log)) << line;
  }
  EXPECT_EQ(capture.Count(LogType::Error), 0);
}

TEST_F(BuiltInReadTest, AThirtyTwoBitDeviceReadsTheAndroidPair) {
  Package("luamap.bytes", kPackage.map);
  Package("kadata.bytes", kPackage.data);
  const PackPair android = MakePair({{"game/a.lua.bytes", "android a"}});
  Package("androidluamap.bytes", android.map);
  Package("androidkadata.bytes", android.data);
  Corvane::DeviceFacts::setSupports64Bit(false);
  ASSERT_TRUE(Read());
  EXPECT_EQ(Script("game/a"), "android a");
}

// What did not come whole leaves the cache as it was, and the read answers
// "not read", so nothing starts on it.
TEST_F(BuiltInReadTest, AnUnreadablePairKeepsTheCache) {
  struct Case {
    const char* what;
    bool map;
    bool data;
    std::size_t dataBytes;
    bool android;
    const char* log;
    LogType type;
  };
  const std::vector<Case> cases = {
      {"no map", false, true, kPackage.data.size(), true, "the map is missing", LogType::Error},
      {"no data", true, false, 0, true, "getTestLua  luaData", LogType::Log},
      {"cut data", true, true, 5, true, "the data is truncated", LogType::Error},
      {"not Android: no jar URLs", true, true, kPackage.data.size(), false, "getTestLua  luaMap", LogType::Log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "StreamingAssets");
    if (c.map) Package("luamap.bytes", kPackage.map);
    if (c.data) Package("kadata.bytes", kPackage.data.substr(0, c.dataBytes));
    if (!c.android) engine::Application::ClearEmulatedPlatform();
    engine::Debug::Capture capture;
    EXPECT_FALSE(Read());
    EXPECT_TRUE(capture.Contains(c.log, c.type));
    EXPECT_EQ(Cache().luaCaching, overlay_);
    EXPECT_EQ(Script("game/a"), "overlay a");
    EXPECT_FALSE(capture.Contains("AddressablesManager.Instance.luaCaching"));
    engine::Application::SetEmulatedPlatform(engine::RuntimePlatform::Android);
  }
}

}  // namespace
}  // namespace assetstest
