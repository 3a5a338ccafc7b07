/*
 * Checks how an application package folder and a device profile are read. Tests write small JSON
 * files into a scratch folder, load them, and compare either the values read or the error text.
 * The errors are part of what is tested: they must lead to the exact key, down to paths such as
 * "native.getXmlData.avgbook", so that someone editing the JSON can find the mistake.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/corvane/AppPackage.h"
#include "tools/corvane/DeviceProfile.h"
#include "tools/corvane-content/ContentSigner.h"
#include "tests/support/TestFolder.h"

namespace corvane {
namespace {
namespace fs = std::filesystem;

// Gives each test an empty folder holding just "Scenes". It is cleared before as well as after,
// because a run that was broken off never reaches TearDown.
class PackageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = corvane::test::TestFolder("corvane-pkg");
    fs::remove_all(root_);
    fs::create_directories(root_ / "Scenes");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Replaces the whole file, and the temporary stream closes at the end of the statement, so a
  // following Open reads the full text. Parent folders are not created: they must exist already.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(root_ / relative) << text;
  }
  // Turns the outcome into one string, "" for success and the error text otherwise, so a failed
  // comparison prints the reason.
  std::string Open(AppPackage& package) {
    std::string error;
    return package.Open(root_.string(), error) ? "" : error;
  }

  fs::path root_;
};

TEST_F(PackageFolder, ReadsIdentityAndScenesInBuildOrder) {
  // Open checks that the named scenes exist, so their files have to be in place before it is
  // called.
  Write("Scenes/update.json", "{}");
  Write("Scenes/ugui.json", "{}");
  Write("package.json", R"({"productName": "P", "identifier": "com.x", "version": "2.1",
                            "scenes": ["update", "ugui"], "layers": {"8": "Tile"}})");
  AppPackage package;
  ASSERT_EQ(Open(package), "");
  EXPECT_EQ(package.productName(), "P");
  EXPECT_EQ(package.version(), "2.1");
  // The manifest's order counts: sorted by name, "ugui" would come before "update".
  EXPECT_EQ(package.scenes(), (std::vector<std::string>{"update", "ugui"}));
  ASSERT_EQ(package.layers().size(), 1u);
  // JSON keys are text, so "8" has to be turned into the number 8.
  EXPECT_EQ(package.layers()[0].first, 8);
  EXPECT_EQ(package.streamingAssetsPath(), package.root() + "/StreamingAssets");
  EXPECT_EQ(package.luaMemoryLimitMB(), AppPackage::kDefaultLuaMemoryLimitMB);

  // Opens the same object again with another manifest, so the new memory limit must replace the
  // default from the first time. It also leaves out "version", which is therefore optional.
  Write("package.json", R"({"productName": "P", "identifier": "com.x", "scenes": ["update"], "luaMemoryLimitMB": 64})");
  ASSERT_EQ(Open(package), "");
  EXPECT_EQ(package.luaMemoryLimitMB(), 64);
}

TEST_F(PackageFolder, RejectsBadManifestsNamingTheKey) {
  Write("Scenes/update.json", "{}");
  // The messages are compared in full, not by a part of them. Apart from the first, which is not
  // JSON at all, each manifest has a single fault, so the expected error does not depend on the
  // order in which keys are checked.
  const struct {
    const char* manifest;
    const char* error;
  } cases[] = {
      {"not json", "package.json: not valid JSON"},
      {R"({"identifier": "x", "scenes": ["update"]})", "package.json: productName: missing"},
      {R"({"productName": 3, "identifier": "x", "scenes": ["update"]})",
       "package.json: productName: expected a string, got number"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "scene": 1})",
       "package.json: scene: unknown key"},
      {R"({"productName": "p", "identifier": "x", "scenes": []})",
       "package.json: scenes: expected at least one scene name"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["missing"]})",
       "package.json: scenes: no Scenes/missing.json in the package"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["../update"]})",
       "package.json: scenes: \"../update\" is not a plain scene name"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "layers": {"3": "Low"}})",
       "package.json: layers.3: expected an index from 8 to 31"},
      // The identifier names the data folders: it must stay one plain name.
      {R"({"productName": "p", "identifier": "../../x", "scenes": ["update"]})",
       "package.json: identifier: \"../../x\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')"},
      {R"({"productName": "p", "identifier": "/abs/path", "scenes": ["update"]})",
       "package.json: identifier: \"/abs/path\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')"},
      {R"({"productName": "p", "identifier": "", "scenes": ["update"]})",
       "package.json: identifier: \"\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')"},
      {R"({"productName": "p", "identifier": "..", "scenes": ["update"]})",
       "package.json: identifier: \"..\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')"},
      {R"({"productName": "p", "identifier": "a\\b", "scenes": ["update"]})",
       "package.json: identifier: \"a\\b\" is not a plain name (letters, digits, '.', '_' and '-', not starting with '.')"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "luaMemoryLimitMB": -1})",
       "package.json: luaMemoryLimitMB: expected 0 (no limit) or a size in MiB"},
      {R"({"productName": "p", "identifier": "x", "scenes": ["update"], "luaMemoryLimitMB": "1G"})",
       "package.json: luaMemoryLimitMB: expected an integer, got string"},
  };
  for (const auto& c : cases) {
    Write("package.json", c.manifest);
    // A new object for each case keeps anything read from an earlier manifest out of the result.
    AppPackage package;
    EXPECT_EQ(Open(package), c.error) << c.manifest;
  }
}

TEST_F(PackageFolder, ContentKeyIsAPublicKeyFileInsideThePackage) {
  Write("Scenes/update.json", "{}");
  std::string error;
  // Creates the "Keys" folder's public and private key files; the private one serves as a refused
  // case below.
  ASSERT_TRUE(content::ContentSigner::GenerateKeyPair((root_ / "Keys").string(), error)) << error;
  const std::string publicKey = "Keys/" + std::string(content::ContentSigner::kPublicKeyName);
  // Only the key's path varies between manifests. It is pasted in without escaping, so it must
  // hold no quotes or backslashes.
  const auto manifest = [](const std::string& key) {
    return R"({"productName": "p", "identifier": "x", "scenes": ["update"], "contentPublicKey": ")" + key + "\"}";
  };
  Write("package.json", manifest(publicKey));
  AppPackage package;
  ASSERT_EQ(Open(package), "");
  // The getter returns the text of the key file, not the path given in the manifest.
  EXPECT_NE(package.contentPublicKey().find("BEGIN PUBLIC KEY"), std::string::npos);

  // A key outside the package, even one reached through a link, is not the package's own.
  const fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside.pem");
  // The copy is a valid public key, so only its location can be the reason for refusing it.
  // Overwriting copes with a file left behind by a run that was broken off.
  fs::copy_file(root_ / publicKey, outside, fs::copy_options::overwrite_existing);
  // The path "Keys/linked.pem" looks as if it were inside; only following the link shows that the
  // file is not.
  fs::create_symlink(outside, root_ / "Keys/linked.pem");
  // Covers a relative path out, an absolute path, a link out, a missing file, and a file that is
  // inside but holds the wrong kind of key.
  const struct {
    std::string key;
    std::string error;
  } cases[] = {
      {"../" + outside.filename().string(), "is not a file inside the package folder"},
      {outside.string(), "is not a file inside the package folder"},
      {"Keys/linked.pem", "is not a file inside the package folder"},
      {"Keys/none.pem", ": no such file in the package"},
      {"Keys/" + std::string(content::ContentSigner::kPrivateKeyName), ": not a PEM public key"},
  };
  for (const auto& c : cases) {
    Write("package.json", manifest(c.key));
    AppPackage refused;
    const std::string opened = Open(refused);
    // Position 0 means the message starts with the manifest key and quotes the path as it was
    // written there, not in resolved form.
    EXPECT_EQ(opened.find("package.json: contentPublicKey: \"" + c.key + "\""), 0u) << opened;
    EXPECT_NE(opened.find(c.error), std::string::npos) << opened;
  }
  // TearDown removes root_ only, and this file lies outside it.
  fs::remove(outside);
}

TEST_F(PackageFolder, MissingManifestOrFolderIsAnError) {
  AppPackage package;
  // The folder exists but nothing has been written to it except "Scenes", so this is the missing
  // manifest; the path used next does not exist at all.
  EXPECT_NE(Open(package).find("package.json is missing"), std::string::npos);
  std::string error;
  EXPECT_FALSE(package.Open((root_ / "nowhere").string(), error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
}

TEST_F(PackageFolder, DeviceProfileReadsAndRejects) {
  Write("device.json", R"({"platform": "android", "screenWidth": 1080, "screenHeight": 1920,
                           "language": "ChineseSimplified", "native": {"isSupport64": false}})");
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.Load((root_ / "device.json").string(), error)) << error;
  EXPECT_TRUE(profile.hasPlatform());
  EXPECT_EQ(profile.platform(), engine::RuntimePlatform::Android);
  EXPECT_EQ(profile.screenHeight(), 1920);
  // The "native" object also stays available as plain JSON, beside the typed settings checked in a
  // later test.
  EXPECT_EQ(profile.native()["isSupport64"], false);

  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"platform": "symbian"})", "platform: expected \"android\", \"ios\" or \"desktop\""},
      {R"({"language": "Klingon"})", "language: unknown language \"Klingon\""},
      {R"({"native": []})", "native: expected an object, got array"},
      {R"({"screenWidth": -1})", "must not be negative"},
      {R"({"dpii": 3})", "dpii: unknown key"},
  };
  for (const auto& c : cases) {
    Write("bad.json", c.text);
    DeviceProfile bad;
    // Empties the text left by the previous case, which could otherwise satisfy the check below
    // when Load fails without a message.
    error.clear();
    EXPECT_FALSE(bad.Load((root_ / "bad.json").string(), error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(PackageFolder, DeviceProfileReadsTheNativeSettings) {
  // Fills in one profile with the native settings at once, choosing values unlike the defaults
  // where the defaults are tested: isSupport64 is false here because it is true when left out.
  Write("device.json", R"({"native": {
      "isSupport64": false, "getAppVer": "1.0.3", "getChannelId": "official",
      "getXmlData": {"avgbook": "book2", "gone": null}, "restartApp": "ignore",
      "plugins": {"Account": {"login": {"result": 7, "replies": [
          {"call": "sendMessageToLua", "message": "ok"}, {"call": "releaseFunction"}]},
                              "logout": {}}},
      "ads": {"success": false, "message": "no fill",
              "commands": {"reward_show": {"success": true, "message": "watched"}}},
      "crashReports": {"keep": 5}}})");
  DeviceProfile profile;
  std::string error;
  ASSERT_TRUE(profile.Load((root_ / "device.json").string(), error)) << error;
  const engine::DesktopNativeSettings& native = profile.nativeSettings();
  EXPECT_FALSE(native.isSupport64);
  EXPECT_EQ(native.appVersion, "1.0.3");
  EXPECT_EQ(native.channelId, "official");
  EXPECT_EQ(native.xmlData.at("avgbook"), "book2");
  // at() throws for a key that is not there, so this shows that a JSON null is kept as an entry
  // without a value, distinct from a key never mentioned.
  EXPECT_EQ(native.xmlData.at("gone"), std::nullopt);
  EXPECT_EQ(native.restartApp, engine::DesktopNativeSettings::Restart::Ignore);
  const auto& login = native.plugins.at("Account").at("login");
  ASSERT_TRUE(login.result);
  // The result may be one of several simple types, so its kind is stored beside the value; 7 must
  // be kept as an integer.
  EXPECT_EQ(login.result->kind, engine::DesktopNativeSettings::Scalar::Kind::Integer);
  EXPECT_EQ(login.result->integer, 7);
  ASSERT_EQ(login.replies.size(), 2u);
  EXPECT_EQ(login.replies[0].message, "ok");
  // Replies keep the order of the file: the message first, then the release.
  EXPECT_EQ(login.replies[1].kind, engine::NativeMessageKind::ReleaseFunction);
  // An empty object still registers the command, otherwise at() would throw; it just has no
  // result.
  EXPECT_FALSE(native.plugins.at("Account").at("logout").result);
  // "success" directly under "ads" goes into the general answer, while entries under "commands"
  // are kept by command name, as reward_show is on the next line.
  EXPECT_FALSE(native.adAnswer.success);
  EXPECT_EQ(native.adAnswers.at("reward_show").message, "watched");
  EXPECT_EQ(native.maxCrashReports, 5);

  // An empty "native" object is valid and leaves the defaults in place.
  Write("plain.json", R"({"native": {}})");
  DeviceProfile plain;
  ASSERT_TRUE(plain.Load((root_ / "plain.json").string(), error)) << error;
  EXPECT_TRUE(plain.nativeSettings().isSupport64);
  EXPECT_EQ(plain.nativeSettings().appVersion, std::nullopt) << "the application's own version answers";

  // A fault deep inside must be reported with its whole path, including the position in a list:
  // "replies[0].call" is the call of the first reply. Unknown keys are refused at inner levels
  // too, as "succes" shows.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"native": {"isSupport32": true}})", "native.isSupport32: unknown key"},
      {R"({"native": {"getAppVer": 103}})", "native.getAppVer: expected a string, got number"},
      {R"({"native": {"getXmlData": {"avgbook": 1}}})", "native.getXmlData.avgbook: expected a string or null"},
      {R"({"native": {"restartApp": "reboot"}})", "native.restartApp: expected \"quit\" or \"ignore\""},
      {R"({"native": {"plugins": {"Account": {"login": {"replies": [{"call": "ping"}]}}}}})",
       "native.plugins.Account.login.replies[0].call: expected \"sendMessageToLua\""},
      {R"({"native": {"plugins": {"Account": {"login": {"result": [1]}}}}})",
       "native.plugins.Account.login.result: expected a string, number, bool or null, got array"},
      {R"({"native": {"ads": {"commands": {"reward_show": {"succes": true}}}}})",
       "native.ads.commands.reward_show.succes: unknown key"},
      {R"({"native": {"crashReports": {"keep": 0}}})", "native.crashReports.keep: expected at least 1"},
  };
  for (const auto& c : cases) {
    Write("bad.json", c.text);
    DeviceProfile bad;
    error.clear();
    EXPECT_FALSE(bad.Load((root_ / "bad.json").string(), error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace corvane
