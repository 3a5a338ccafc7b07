#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/engine/native/NativeFixture.h"

namespace engine::test {
namespace {

using Scalar = DesktopNativeSettings::Scalar;

class NativeCallTest : public NativeFixture {};

TEST_F(NativeCallTest, WithoutANativeSideLookupsFail) {
  // Makes the starting state certain, whatever was installed before.
  NativeBridge::Uninstall();
  NativeResult found = NativeBridge::FindClass("com.corvane.bridge.NativeBridge");
  EXPECT_FALSE(found.ok);
  EXPECT_NE(found.error.find("no native side on this platform"), std::string::npos) << found.error;
}

TEST_F(NativeCallTest, BridgeSingletonHandsOutPlugins) {
  Install();
  EXPECT_FALSE(NativeBridge::FindClass("com.example.Missing").ok);
  NativeResult type = NativeBridge::FindClass("com.corvane.bridge.NativeBridge");
  ASSERT_TRUE(type.ok) << type.error;
  // Classes and instances share the NativeObject type, and isClass() tells them apart; static
  // calls go to the former, instance calls to the latter.
  EXPECT_TRUE(static_cast<NativeObject*>(type.value.AsObject())->isClass());

  Ref<NativeObject> bridge = Bridge();
  ASSERT_TRUE(bridge);
  EXPECT_FALSE(bridge->isClass());
  // Each Bridge() call looks the object up again, so equal keys show that separate lookups lead to
  // the same native instance.
  EXPECT_EQ(bridge->key(), Bridge()->key()) << "getInstance answers one singleton";

  Ref<NativeObject> device = Plugin("Device");
  ASSERT_TRUE(device);
  EXPECT_EQ(device->className(), "Device");
  EXPECT_EQ(device->key(), Plugin("Device")->key());
  EXPECT_NE(device->key(), Plugin("Func")->key());

  Debug::Capture log;
  // Plugin() itself expects the call to succeed, so an unknown name is a good call with a null
  // object and a warning, not a failed result.
  EXPECT_FALSE(Plugin("Share")) << "an unknown plug-in is none";
  EXPECT_TRUE(log.Contains("getPlugin: no plug-in \"Share\"", LogType::Warning));
}

TEST_F(NativeCallTest, DeviceAndFuncAnswerFromTheSettings) {
  const std::string savedVersion = Application::version();
  // A known application version lets the table tell the fallback ("2.4.1") from a version set in
  // the profile ("1.0.3"), which wins.
  Application::setVersion("2.4.1");
  struct Case {
    const char* name;
    std::function<void(DesktopNativeSettings&)> configure;
    const char* plugin;
    const char* method;
    std::vector<NativeValue> args;
    std::optional<std::string> expected;  // nullopt: a null string
  };
  // The xml rows keep apart the text "null", which is an ordinary string, and a real null, which
  // is the answer both for a key set to nullopt and for an absent key.
  const std::vector<Case> cases = {
      {"64-bit by default", {}, "Device", "isSupport64", {}, "true"},
      {"32-bit device", [](auto& s) { s.isSupport64 = false; }, "Device", "isSupport64", {}, "false"},
      {"version from the application", {}, "Device", "getAppVer", {}, "2.4.1"},
      {"version from the profile", [](auto& s) { s.appVersion = "1.0.3"; }, "Device", "getAppVer", {}, "1.0.3"},
      {"default channel", {}, "Device", "getChannelId", {}, "default"},
      {"channel", [](auto& s) { s.channelId = "official"; }, "Device", "getChannelId", {}, "official"},
      {"xml key", [](auto& s) { s.xmlData["avgbook"] = "book2"; }, "Func", "getXmlData",
       {NativeValue::String("avgbook")}, "book2"},
      {"xml text null", [](auto& s) { s.xmlData["avgbook"] = "null"; }, "Func", "getXmlData",
       {NativeValue::String("avgbook")}, "null"},
      {"xml key set to null", [](auto& s) { s.xmlData["avgbook"] = std::nullopt; }, "Func", "getXmlData",
       {NativeValue::String("avgbook")}, std::nullopt},
      {"xml key absent", {}, "Func", "getXmlData", {NativeValue::String("avgbook")}, std::nullopt},
  };
  for (const Case& c : cases) {
    DesktopNativeSettings settings;
    // An empty std::function tests false, so rows without a configure step run on the default
    // settings.
    if (c.configure) c.configure(settings);
    // Every row replaces the side, so the plug-in is fetched anew below; a handle from the
    // previous row would be stale.
    Install(settings);
    NativeResult answer = Plugin(c.plugin)->Call(c.method, c.args, NativeType::String);
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.error;
    if (c.expected) {
      // The type check matters for the text "null", which must still be a string value.
      EXPECT_EQ(answer.value.type(), NativeType::String) << c.name;
      EXPECT_EQ(answer.value.AsString(), *c.expected) << c.name;
    } else {
      EXPECT_TRUE(answer.value.isNull()) << c.name;
    }
  }
  Application::setVersion(savedVersion);
}

// A method is matched by name, argument types, return type and whether it is static, and a
// mismatch in one of them is enough to fail. Where the same name exists with another signature,
// the error can quote it, as for isSupport64 asked for as bool when it returns string.
TEST_F(NativeCallTest, CallsThatMatchNoMethodFailClearly) {
  Install();
  Ref<NativeObject> device = Plugin("Device");
  Ref<NativeObject> func = Plugin("Func");
  Ref<NativeObject> bridge = Bridge();
  const NativeResult found = NativeBridge::FindClass("com.corvane.bridge.NativeBridge");
  Ref<NativeObject> type(static_cast<NativeObject*>(found.value.AsObject()));
  struct Case {
    std::function<NativeResult()> call;
    const char* error;
  };
  const Case cases[] = {
      {[&] { return device->Call("isSupport64", {}, NativeType::Bool); },
       "no native method Device.isSupport64(): bool (Device has isSupport64(): string)"},
      {[&] { return device->Call("getDeviceId", {}, NativeType::String); },
       "no native method Device.getDeviceId(): string"},
      {[&] {
         // The name and return type fit, but an int does not match the string parameter, so no
         // conversion is tried.
         const NativeValue args[] = {NativeValue::Int(3)};
         return func->Call("getXmlData", args, NativeType::String);
       },
       "no native method Func.getXmlData(int): string (Func has getXmlData(string): string)"},
      {[&] { return func->Call("installApk", {}, NativeType::Void); }, "no native method Func.installApk(): void"},
      {[&] {
         // Plugin() calls getPlugin on the instance with this same argument; asking for it as a
         // static must not find that method.
         const NativeValue args[] = {NativeValue::String("Device")};
         return bridge->CallStatic("getPlugin", args, NativeType::Object);
       },
       "no native method com.corvane.bridge.NativeBridge.static getPlugin(string): object"},
      {[&] { return type->Call("getPlugin", {}, NativeType::Object); }, "needs an object, not the class"},
      {[&] { return NativeObject::NullTarget("getAppVer"); }, "native call \"getAppVer\" on a null native object"},
  };
  for (const Case& c : cases) {
    NativeResult result = c.call();
    EXPECT_FALSE(result.ok) << c.error;
    // Rows may give only a piece of the message, hence a substring search.
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
  EXPECT_EQ(side_->CallCount("Device", "isSupport64"), 0) << "a failed lookup is not a call";
}

TEST_F(NativeCallTest, NullStandsForAMissingString) {
  Install();
  // A default NativeValue is null and still matches a string parameter. The call reaches the
  // method, which finds no such key and answers null.
  const NativeValue args[] = {NativeValue()};
  NativeResult answer = Plugin("Func")->Call("getXmlData", args, NativeType::String);
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.value.isNull());
}

TEST_F(NativeCallTest, HandlesFailOnceTheirSideShutsDown) {
  Install();
  Ref<NativeObject> device = Plugin("Device");
  ASSERT_TRUE(device->Call("getAppVer", {}, NativeType::String).ok);
  Install();  // a new side replaces the old one, which goes away
  // The Ref keeps the handle alive after its side is gone, so the call must come back as an error
  // and must not be passed on to the new side.
  NativeResult stale = device->Call("getAppVer", {}, NativeType::String);
  EXPECT_FALSE(stale.ok);
  EXPECT_NE(stale.error.find("belongs to a native side that has shut down"), std::string::npos) << stale.error;
}

TEST_F(NativeCallTest, RestartAppQuitsUnlessTheProfileIgnoresIt) {
  Install();
  ASSERT_FALSE(Application::quitRequested());
  EXPECT_TRUE(Plugin("Device")->Call("restartApp").ok);
  EXPECT_TRUE(Application::quitRequested());
  // The second half expects no pending quit, so the request made above has to be cleared before it
  // starts.
  Runtime::Shutdown();

  DesktopNativeSettings settings;
  settings.restartApp = DesktopNativeSettings::Restart::Ignore;
  Install(settings);
  EXPECT_TRUE(Plugin("Device")->Call("restartApp").ok);
  EXPECT_FALSE(Application::quitRequested());
  // An ignored restart is still recorded. The count is 1 and not 2 because the earlier restart
  // went to the side that has since been replaced.
  EXPECT_EQ(side_->CallCount("Device", "restartApp"), 1);
}

TEST_F(NativeCallTest, InstallApkIsJournaledAndWarnsWithoutAFile) {
  Install();
  testing::TempFolder folder;
  const std::string apk = (folder / "new_game_release.apk").string();
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the call looks for it.
  std::ofstream(apk) << "PK";
  Ref<NativeObject> func = Plugin("Func");
  Debug::Capture log;
  const NativeValue present[] = {NativeValue::String(apk)};
  const NativeValue missing[] = {NativeValue::String(apk + ".gone")};
  EXPECT_TRUE(func->Call("installApk", present).ok);
  // A missing package is only warned about; the call itself still succeeds.
  EXPECT_TRUE(func->Call("installApk", missing).ok);
  EXPECT_TRUE(log.Contains("installApk: no package file at \"" + apk + ".gone\"", LogType::Warning));
  EXPECT_EQ(log.Count(LogType::Warning), 1);

  const std::vector<DesktopNativeSide::CallRecord> calls = side_->Calls();
  // Guards the unsigned subtraction below, which would wrap around with fewer than two records.
  // The last record is the missing file, the one before it the present file.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].target, "Func");
  EXPECT_EQ(calls[calls.size() - 2].method, "installApk");
  EXPECT_EQ(calls[calls.size() - 2].args, std::vector<std::string>{apk});
  EXPECT_EQ(side_->CallCount("Func", "installApk"), 2);
}

TEST_F(NativeCallTest, JournalKeepsTheNewestCalls) {
  Install();
  Ref<NativeObject> func = Plugin("Func");  // getInstance and getPlugin are journaled too
  // Running 44 calls past the capacity pushes out k0 to k43 and the two lookup calls made before
  // them, so the journal starts at k44.
  const int total = static_cast<int>(DesktopNativeSide::kJournalSize) + 44;
  for (int i = 0; i < total; ++i) {
    const NativeValue args[] = {NativeValue::String("k" + std::to_string(i))};
    ASSERT_TRUE(func->Call("getXmlData", args, NativeType::String).ok);
  }
  const std::vector<DesktopNativeSide::CallRecord> calls = side_->Calls();
  ASSERT_EQ(calls.size(), DesktopNativeSide::kJournalSize);
  EXPECT_EQ(calls.front().args, std::vector<std::string>{"k44"});
  EXPECT_EQ(calls.back().args, std::vector<std::string>{"k" + std::to_string(total - 1)});
  // The counts are not limited by the journal: they include calls whose records were pushed out,
  // such as the single getPlugin.
  EXPECT_EQ(side_->CallCount("Func", "getXmlData"), total);
  EXPECT_EQ(side_->CallCount("com.corvane.bridge.NativeBridge", "getPlugin"), 1);
}

TEST_F(NativeCallTest, ScriptedMethodsAnswerTheKindAskedFor) {
  // The kind selects which of the other fields carries the answer; the remaining arguments are
  // fillers.
  auto scalar = [](Scalar::Kind kind, std::int64_t integer, double number, std::string text, bool boolean = false) {
    Scalar s;
    s.kind = kind;
    s.integer = integer;
    s.number = number;
    s.text = std::move(text);
    s.boolean = boolean;
    return s;
  };
  DesktopNativeSettings settings;
  settings.plugins["Account"]["level"].result = scalar(Scalar::Kind::Integer, 300, 0, "");
  settings.plugins["Account"]["ratio"].result = scalar(Scalar::Kind::Number, 0, 0.25, "");
  settings.plugins["Account"]["name"].result = scalar(Scalar::Kind::String, 0, 0, "kira");
  settings.plugins["Account"]["vip"].result = scalar(Scalar::Kind::Bool, 0, 0, "", true);
  settings.plugins["Account"]["token"].result = scalar(Scalar::Kind::Null, 0, 0, "");
  // Indexing the map is enough to create the method.
  settings.plugins["Account"]["logout"];  // no result: void only
  settings.plugins["Device"]["getIMEI"].result = scalar(Scalar::Kind::String, 0, 0, "000");
  Install(settings);
  Ref<NativeObject> account = Plugin("Account");
  ASSERT_TRUE(account);

  struct Case {
    const char* method;
    NativeType type;
    bool ok;
    std::string answer;  // ToString of the value, or a piece of the error
  };
  // A scripted result is converted only where it fits. 300 answers as int, long or double but is
  // too large for a byte, 0.25 answers as float but not as int, and null can stand for a string
  // but not for an int. Asking for void accepts a method with or without a result and discards the
  // value.
  const Case cases[] = {
      {"level", NativeType::Int, true, "300"},
      {"level", NativeType::Long, true, "300"},
      {"level", NativeType::Double, true, "300"},
      {"level", NativeType::Byte, false, "an integer, cannot answer as byte"},
      {"level", NativeType::String, false, "cannot answer as string"},
      {"ratio", NativeType::Float, true, "0.25"},
      {"ratio", NativeType::Int, false, "a number, cannot answer as int"},
      {"name", NativeType::String, true, "kira"},
      {"vip", NativeType::Bool, true, "true"},
      {"token", NativeType::String, true, "null"},
      {"token", NativeType::Int, false, "null, cannot answer as int"},
      {"logout", NativeType::Void, true, "null"},
      {"logout", NativeType::String, false, "no native method Account.logout returning string"},
      {"name", NativeType::Void, true, "null"},
  };
  for (const Case& c : cases) {
    NativeResult result = account->Call(c.method, {}, c.type);
    EXPECT_EQ(result.ok, c.ok) << c.method << " as " << NativeTypeName(c.type) << ": " << result.error;
    if (c.ok) {
      // Comparing the text form lets one column hold answers of different types; 300 read as a
      // double also prints "300".
      EXPECT_EQ(result.value.ToString(), c.answer) << c.method;
    } else {
      EXPECT_NE(result.error.find(c.answer), std::string::npos) << result.error;
    }
  }
  // A built-in plug-in keeps its own methods beside scripted ones.
  EXPECT_EQ(Plugin("Device")->Call("getIMEI", {}, NativeType::String).value.AsString(), "000");
  EXPECT_EQ(Plugin("Device")->Call("isSupport64", {}, NativeType::String).value.AsString(), "true");
}

}  // namespace
}  // namespace engine::test
