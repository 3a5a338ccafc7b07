#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/io/File.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteAtlasRequests.h"
#include "engine/render/Texture2D.h"
#include "host/luaservices/KaLuaHelp.h"
#include "tests/host/assets/ManagerFixture.h"

namespace assetstest {
namespace {

using engine::Ref;
using engine::SpriteAtlas;

// Atlas requests raised through the engine, answered by the manager; the
// events to Lua are read back from a Lua event function.
class AddressablesManagerAtlasTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    const fs::path project = root_ / "project";
    fs::create_directories(project / "ui");
    engine::File::WriteAllBytes(project / "ui/icon.png", engine::Texture2D(16, 16).EncodeToPNG());
    for (const char* name : {"login", "shop"})
      contenttest::WriteText(project / "atlases" / (std::string(name) + ".spriteatlas.json"),
                             R"({"sprites": [{"name": "icon", "texture": "../ui/icon.png"}]})");
    contenttest::WriteText(project / "content.json", R"({"name": "atlases", "localLoadPath": "{ContentOut}/local",
      "groups": [{"name": "ui", "location": "local", "assets": [
        {"path": "atlases/login.spriteatlas.json", "address": "login"},
        {"path": "atlases/shop.spriteatlas.json", "address": "shop"},
        {"path": "ui/icon.png", "address": "icon"}]}]})");
    ASSERT_FALSE(BuildProject(project / "content.json").empty());
    ASSERT_TRUE(Initialise());
    Manager();
  }

  // Asks for `tag`; answers are appended to `answers` as tag + ":" + (atlas? "atlas" : "none").
  void Request(const std::string& tag) {
    engine::SpriteAtlasRequests::Request(tag, [this, tag](Ref<SpriteAtlas> atlas) {
      answers_.push_back(tag + ":" + (atlas ? "atlas" : "none"));
    });
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(1.0f / 60.0f);
  }

  std::vector<std::string> answers_;
};

TEST_F(AddressablesManagerAtlasTest, AnImmediateRequestLoadsCachesAndAnswersOnce) {
  engine::Debug::Capture capture;
  Request("Sample");
  Request("login");
  EXPECT_TRUE(capture.Contains("RequestAtlas:login"));
  ASSERT_TRUE(FramesUntil([this] { return !answers_.empty(); }));
  EXPECT_EQ(answers_, (std::vector<std::string>{"login:atlas"})) << "Sample is never answered";
  EXPECT_TRUE(capture.Contains("RequestAtlas Suc:login"));
  EXPECT_TRUE(Manager().HasAssetCached("login"));
  EXPECT_FALSE(Manager().IsProsessRunning());

  Request("login");
  EXPECT_EQ(answers_.size(), 2u) << "a cached atlas is answered at once";
}

TEST_F(AddressablesManagerAtlasTest, AnImmediateRequestThatFailsIsNeverAnswered) {
  Request("icon");  // a texture, no atlas
  ASSERT_TRUE(FramesUntil([this] { return !Manager().IsProsessRunning(); }));
  Frames(3);
  EXPECT_TRUE(answers_.empty());
}

TEST_F(AddressablesManagerAtlasTest, QueuedRequestsAreServedOnePerServingFrame) {
  Manager().SetWaitForRequestAtlas(true);
  Manager().isWaitFrameRequestAtlas = 0;
  Request("login");
  Request("shop");
  Request("login");
  Request("icon");
  EXPECT_EQ(Manager().GetWaitSptrieAtlasCount(), 3);
  EXPECT_TRUE(answers_.empty());

  Frames(1);
  EXPECT_EQ(answers_, (std::vector<std::string>{"login:atlas", "login:atlas"}));
  EXPECT_EQ(Manager().GetWaitSptrieAtlasCount(), 2);
  EXPECT_EQ(Manager().isWaitFrameRequestAtlas, 3);
  Frames(3);
  EXPECT_EQ(answers_.size(), 2u) << "three frames of load processing between serving frames";
  Frames(1);
  EXPECT_EQ(answers_.back(), "shop:atlas");
  Frames(4);
  EXPECT_EQ(answers_.back(), "icon:none") << "a failed atlas still answers every waiting callback";
  EXPECT_EQ(Manager().GetWaitSptrieAtlasCount(), 0);
  EXPECT_TRUE(Manager().HasAssetCached("login"));
  EXPECT_TRUE(Manager().HasAssetCached("shop"));
  EXPECT_FALSE(Manager().HasAssetCached("icon"));
  EXPECT_FALSE(Manager().IsProsessRunning());
}

TEST_F(AddressablesManagerAtlasTest, ADisabledManagerHearsNoRequests) {
  Manager().setEnabled(false);
  Request("login");
  Frames(2);
  EXPECT_FALSE(Manager().IsProsessRunning());
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
}  // namespace assetstest
