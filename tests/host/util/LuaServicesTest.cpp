/*
 * Exercises the services that scripts call (preferences, files, focus events, the script cipher,
 * digests and logging) by running Lua chunks whose failed assert fails the test, and by reading
 * the C++ state behind them. The logging tests share kaLogger's static error list, so they count
 * from an empty list and call Reset() between phases. Focus changes and lines queued for the main
 * thread are checked after a Runtime::Tick(), which stands for the next frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"
#include "host/luahost/LuaPackCipher.h"
#include "host/luaservices/ApplicationFocus.h"
#include "host/luaservices/ErrorReportSender.h"
#include "host/luaservices/LoggerHelper.h"
#include "tests/host/util/UtilLuaFixture.h"

namespace Corvane::test {
namespace {

using LuaServices = UtilLua;

TEST_F(LuaServices, BoolPreferenceIsTrueOnlyForTheExactText) {
  // The default counts only when the key is missing: "TRUE" with a default of true still gives
  // false, because a stored text other than "true" reads as false.
  const struct {
    const char* stored;  // nullptr: key missing
    const char* call;
    bool expected;
  } cases[] = {
      {"true", "getBoolForKey('k')", true},         {"True", "getBoolForKey('k')", false},
      {"TRUE", "getBoolForKey('k', true)", false},  {"1", "getBoolForKey('k')", false},
      {nullptr, "getBoolForKey('k')", false},       {nullptr, "getBoolForKey('k', true)", true},
  };
  for (const auto& c : cases) {
    // Removes the value left by the previous row; without this the nullptr rows would read an old
    // text instead of a missing key.
    engine::Prefs::DeleteKey("k");
    if (c.stored != nullptr) engine::Prefs::SetString("k", c.stored);
    // Builds one Lua line per row, for example
    // assert(UserDefaultForLua.getInstance():getBoolForKey('k') == true).
    EXPECT_TRUE(Lua(std::string("assert(UserDefaultForLua.getInstance():") + c.call + " == " +
                    (c.expected ? "true" : "false") + ")"))
        << (c.stored ? c.stored : "(missing)") << " " << c.call;
  }
  // Booleans are stored as text, so the string getter sees "false". A double loses precision on
  // the way through a float: 1/3 comes back about 1e-8 too large, which is unequal but within the
  // 1e-7 tolerance. After deleteForKey the caller's default applies again.
  EXPECT_TRUE(Lua(R"(
    local u = UserDefaultForLua.getInstance()
    assert(u == UserDefaultForLua.instance)
    u:setBoolForKey("b", false)
    assert(u:getStringForKey("b") == "false" and u:hasKey("b"))
    u:setBoolForKey("b", true)
    assert(u:getBoolForKey("b", false) == true)
    u:setDoubleForKey("d", 1 / 3)
    local d = u:getDoubleForKey("d")
    assert(d ~= 1 / 3 and math.abs(d - 1 / 3) < 1e-7, "stored as a single-precision float")
    assert(u:getIntegerForKey("none") == 0 and u:getIntegerForKey("none", 7) == 7)
    assert(u:getStringForKey("none", "x") == "x")
    u:deleteForKey("b")
    assert(not u:hasKey("b") and u:getBoolForKey("b", true) == true)
    u:flush()
  )"));
}

TEST_F(LuaServices, SearchPathsKeepOneEntryPerPath) {
  const std::string dir = (root_ / "persistent").string();
  // Only b is created on disk. The /a/ folder is just a search path, so looking up x.txt has to
  // miss there before it succeeds under /b/.
  std::filesystem::create_directories(root_ / "persistent" / "b");
  ASSERT_TRUE(engine::File::WriteAllText(root_ / "persistent" / "b" / "x.txt", "hi"));
  SetGlobal("dir", dir);
  // The capture must exist before the script runs, because the lookups inside the script write the
  // lines checked at the end.
  engine::Debug::Capture capture;
  // Adding /b/ twice succeeds both times but leaves one entry. Adding /a/ with true puts it in
  // front, giving /a/ at 0 and /b/ at 1. An index outside the list gives "" rather than an error,
  // and removing a path twice fails the second time.
  EXPECT_TRUE(Lua(R"(
    local f = FileUtilsForLua.getInstance()
    assert(f.defaultResRootPath == "assets/")
    assert(f:addSearchPath(dir .. "/b/", false) and f:addSearchPath(dir .. "/b/", true))
    f:addSearchPath(dir .. "/a/", true)
    assert(f:getSearchPathIndex(0) == dir .. "/a/" and f:getSearchPathIndex(1) == dir .. "/b/")
    assert(f:getSearchPathIndex(2) == "" and f:getSearchPathIndex(-1) == "")
    assert(f:fullPathForFilename("x.txt") == dir .. "/b/x.txt")
    assert(f:fullPathForFilename("none.txt") == "")
    assert(f:removeSearchPath(dir .. "/a/") and not f:removeSearchPath(dir .. "/a/"))
    assert(f:getSearchPathIndex(0) == dir .. "/b/" and f:getSearchPathIndex(1) == "")
    f:cleanSearchPath("ignored")
    assert(f:getSearchPathIndex(0) == "")
  )"));
  // Looking up x.txt logs the paths it tries at error level, each after its index in the list: the
  // miss under /a/ as 0 and the hit under /b/ as 1.
  EXPECT_TRUE(capture.Contains("0==============" + dir + "/a/x.txt", engine::LogType::Error));
  EXPECT_TRUE(capture.Contains("1==============" + dir + "/b/x.txt", engine::LogType::Error));
}

TEST_F(LuaServices, FilesUnderTheWritablePath) {
  // The steps build on each other. d/e cannot be removed while t.txt is in it, so the file is
  // moved out first, into a folder that no earlier step created. The second writeFile replaces the
  // text instead of appending to it. "assets/" counts as absolute only at the start of a path. In
  // the tree part four files are written but three are listed: the .meta file is left out, and the
  // files of the top folder come before z/c.txt.
  EXPECT_TRUE(Lua(R"(
    local f = FileUtilsForLua.getInstance()
    local w = f:getWritablePath()
    assert(w:sub(-12) == "/persistent/", w)
    assert(f:isAbsolutePath("/x") and f:isAbsolutePath("assets/x") and not f:isAbsolutePath("x/assets/"))
    assert(f:createDirectory(w .. "d/e") and f:isDirectoryExist(w .. "d/e"))
    assert(f:writeFile(w .. "d/e/t.txt", "one") and f:writeFile(w .. "d/e/t.txt", "two"))
    assert(f:getStringFromFile(w .. "d/e/t.txt") == "two" and f:getStringFromFile(w .. "none") == "")
    assert(f:saveNativeFile("\0\1\2", w .. "bin") and f:readFile(w .. "bin") == "\0\1\2")
    assert(not f:removeDirectory(w .. "d/e"), "only empty folders")
    assert(f:moveFile(w .. "d/e/t.txt", w .. "moved/t.txt") and f:isFileExist(w .. "moved/t.txt"))
    assert(not f:isFileExist(w .. "d/e/t.txt") and f:removeDirectory(w .. "d/e"))
    assert(f:moveFolder(w .. "moved", w .. "m2") and f:isFileExist(w .. "m2/t.txt"))
    assert(f:getNativeFile(w .. "bin") == nil, "not an image")
    assert(f:removeFile(w .. "bin") and not f:removeFile(w .. "bin"))
    assert(f:md5file(w .. "m2/t.txt") == f:md5("two") and f:md5file(w .. "none") == "")

    local sub = w .. "tree/"
    f:createDirectory(sub .. "z")
    KaFileUtil.WriteFile(sub .. "b.txt", "b"); KaFileUtil.WriteFile(sub .. "a.txt", "aa")
    KaFileUtil.WriteFile(sub .. "a.txt.meta", "m"); KaFileUtil.WriteFile(sub .. "z/c.txt", "c")
    local all = KaFileUtil.GetAllFiles(sub, true)
    assert(#all == 3, #all)
    assert(all[1] == sub .. "a.txt" and all[2] == sub .. "b.txt" and all[3] == sub .. "z/c.txt", all[3])
    assert(KaFileUtil.GetFileSize(sub .. "a.txt") == 2 and KaFileUtil.GetFileSize(sub .. "none") == 0)
  )"));
}

TEST_F(LuaServices, FocusChangesSendTheirEventsWithOrWithoutAFunction) {
  engine::GameObject* object = engine::GameObject::Create("Focus");
  object->AddComponent<ApplicationFocus>();
  {
    // No function set: nothing is called and nothing fails.
    engine::Debug::Capture capture;
    // This also leaves the focus reported as lost, so the later NotifyFocus(true) is a real
    // change.
    engine::Application::NotifyFocus(false);
    engine::Runtime::Tick(0.1f);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 0);
    // With no function set, the send reports false to its caller instead of raising an error.
    EXPECT_FALSE(KaLuaHelp::SendEventToLua(2));
  }
  // Each record holds the id, the number of arguments and then the arguments. select("#", ...)
  // counts nils too, so a count of 0 proves that nothing extra was passed.
  EXPECT_TRUE(Lua(R"(
    events = {}
    KaLuaHelp.SetEventNoticeFunc(function(id, ...) events[#events + 1] = {id, select("#", ...), ...} end)
    assert(KaLuaHelp.eventNotice ~= nil)
  )"));
  engine::Application::NotifyFocus(true);
  engine::Runtime::Tick(0.1f);
  engine::Application::NotifyFocus(false);
  engine::Runtime::Tick(0.1f);
  // Gaining focus sends event 1 and losing it sends event 2, both without arguments. A table given
  // to SendEventToLua is spread into separate arguments: {"a", 7} is recorded as {100, 2, "a", 7}.
  EXPECT_TRUE(Lua(R"(
    assert(#events == 2, #events)
    assert(events[1][1] == 1 and events[1][2] == 0 and events[2][1] == 2 and events[2][2] == 0)
    KaLuaHelp.SendEventToLua(100, {"a", 7})
    assert(events[3][1] == 100 and events[3][2] == 2 and events[3][3] == "a" and events[3][4] == 7)
    KaLuaHelp.SetSound(false)
    assert(KaLuaHelp.sound == false and KaLuaHelp.music == true)
    assert(KaLuaHelp.IsNull(nil) and not KaLuaHelp.IsNull(KaLuaHelp.getLuaManager()))
    function Probe(x) return x * 2 end
    assert(KaLuaHelp.GetLuaFunction("Probe")(21) == 42)
    assert(KaLuaHelp.GetLuaFunction("NoSuchFunction") == nil)
  )"));
}

TEST_F(LuaServices, ScriptCipherMembersRoundTripAndPassNilThrough) {
  // Passes the first key byte as decimal text; the script turns it back into a number with
  // tonumber.
  SetGlobal("firstKeyByte", std::to_string(LuaPackCipher::Default().keyStream()[0]));
  // Sealing puts a 7-byte tag before the payload and keeps the payload's length: the 56 bytes of
  // plain become 63. Lua counts from 1, so byte 8 is the first payload byte. The \0 and \255 show
  // that binary data survives the round trip. An empty text seals to the tag alone, nil stays nil,
  // and a table is rejected with an error.
  EXPECT_TRUE(Lua(R"(
    KaFileUtil.InitEncrypt()
    local plain = "print('hello')\0\255" .. string.rep("x", 40)
    local sealed = KaFileUtil.Encrypt(plain)
    assert(#sealed == #plain + 7 and sealed:sub(1, 7) == "quibrel")
    assert(sealed:byte(8) == bit.bxor(plain:byte(1), tonumber(firstKeyByte)), "payload byte 0 uses key byte 0")
    assert(KaFileUtil.IsFileEncrypt(sealed) and not KaFileUtil.IsFileEncrypt(plain))
    assert(not KaFileUtil.IsFileEncrypt("quibre"), "shorter than the tag is plain")
    assert(KaFileUtil.Decrypt(sealed) == plain)
    assert(KaFileUtil.Decrypt(plain) == plain, "plain bytes come back unchanged")
    assert(KaFileUtil.Encrypt(nil) == nil and KaFileUtil.Decrypt(nil) == nil)
    assert(KaFileUtil.Encrypt("") == "quibrel" and KaFileUtil.Decrypt("quibrel") == "")
    local ok, err = pcall(KaFileUtil.Encrypt, {})
    assert(not ok and err:find("invalid arguments to method: KaFileUtil.Encrypt", 1, true), err)
  )"));
}

TEST_F(LuaServices, CopyToCopiesAFileAndRefusesWhatItCannot) {
  // The 7000 bytes take three full copies of 2048 and a last one of 856, so a wrong count in the
  // final part would show. The missing folders deep/er are created on the way. A failed copy must
  // not leave an empty target behind, and a copy onto itself must be refused before the file is
  // opened for writing, which would empty the source.
  EXPECT_TRUE(Lua(R"(
    local w = FileUtilsForLua.getInstance():getWritablePath()
    local big = string.rep("0123456789", 700)  -- several 2048-byte copies
    KaFileUtil.WriteFile(w .. "from.bin", big)
    assert(KaFileUtil.CopyTo(w .. "from.bin", w .. "deep/er/to.bin"))
    assert(FileUtilsForLua.getInstance():readFile(w .. "deep/er/to.bin") == big)
    KaFileUtil.WriteFile(w .. "old.bin", "old")
    assert(KaFileUtil.CopyTo(w .. "from.bin", w .. "old.bin"), "replaces the target")
    assert(FileUtilsForLua.getInstance():readFile(w .. "old.bin") == big)
    assert(not KaFileUtil.CopyTo(w .. "none.bin", w .. "x.bin"), "missing source")
    assert(not FileUtilsForLua.getInstance():isFileExist(w .. "x.bin"))
    assert(not KaFileUtil.CopyTo(w .. "from.bin", w .. "from.bin"), "onto itself")
    assert(FileUtilsForLua.getInstance():readFile(w .. "from.bin") == big, "nothing lost")
  )"));
}

TEST_F(LuaServices, DigestsAndBase64) {
  // The md5 functions give lowercase hex, GetSha1 uppercase. "abc" fails because Base64 text comes
  // in groups of four, and "ab!=" has the right length but a character outside the alphabet. The
  // 10000 bytes of big need five copies of up to 2048 when decompressed.
  EXPECT_TRUE(Lua(R"(
    local empty = "d41d8cd98f00b204e9800998ecf8427e"
    assert(Corvane.Util.md5("") == empty and KaFileUtil.md5("") == empty)
    assert(FileUtilsForLua.getInstance():md5("") == empty)
    assert(KaFileUtil.md5("abc") == "900150983cd24fb0d6963f7d28e17f72")
    assert(KaFileUtil.GetSha1("abc") == "A9993E364706816ABA3E25717850C26C9CD0D89D")
    assert(KaFileUtil.Base64Encode("中文") == "5Lit5paH" and KaFileUtil.Base64Decode("5Lit5paH") == "中文")
    assert(KaFileUtil.Base64Encode("") == "" and KaFileUtil.Base64Decode("") == "")
    assert(not pcall(KaFileUtil.Base64Decode, "abc"), "bad length")
    assert(not pcall(KaFileUtil.Base64Decode, "ab!="), "bad character")
    local big = string.rep("0123456789", 1000)
    assert(KaFileUtil.Decompress(KaFileUtil.CompressBytes(big)) == big, "more than one 2048-byte copy")
  )"));
}

TEST_F(LuaServices, ClearMemoryRunsAFullLuaCollection) {
  // The collector is stopped first, so an automatic cycle cannot clear the weak entry by chance
  // and hide a ClearMemory that does nothing.
  EXPECT_TRUE(Lua(R"(
    collectgarbage("stop")
    local weak = setmetatable({}, {__mode = "v"})
    weak[1] = {}
    Corvane.Util.ClearMemory()
    collectgarbage("restart")
    assert(weak[1] == nil, "the unreferenced table was collected")
  )"));
}

TEST_F(LuaServices, ErrorLinesCarryTheContextAndStayBounded) {
  // The context fields are set first because each line copies them when it is logged. Of the four
  // valid calls only two add a line: an empty message and an Assert that holds add none. A number
  // is not accepted as a message and raises an error.
  EXPECT_TRUE(Lua(R"(
    kaLogger.clientVerstion = "1.2"; kaLogger.loginUid = "u9"; kaLogger.sceneName = "Main"
    assert(kaLogger.platChannel == "outnet" and kaLogger.useTime == 0)
    assert(kaLogger.useMemory:sub(-3) == " mb")
    kaLogger.LogError("boom {0}/{1}", {"x", "y"})
    kaLogger.LogError("")
    kaLogger.Assert(true, "fine")
    kaLogger.Assert(false, "bad {0}", {"z"})
    local ok, err = pcall(kaLogger.LogError, 42)
    assert(not ok and err == "invalid arguments to method: kaLogger.LogError", err)
  )"));
  // Stops the test here if the count is wrong, since the next checks index the list.
  ASSERT_EQ(kaLogger::m_errorList.size(), 2u);
  EXPECT_EQ(kaLogger::m_errorList[0],
            "clientversion:1.2 uid: u9 device:desktop/00000000 ip: platname: platChannel:outnet scenename:Main "
            "debug_build_ver:corvane-dev \n boom x/y ");
  EXPECT_NE(kaLogger::m_errorList[1].find("\n Assert failed! Message:\nbad z "), std::string::npos);

  for (int i = 0; i < 250; ++i) kaLogger::LogError("line " + std::to_string(i));
  ASSERT_EQ(kaLogger::m_errorList.size(), kaLogger::kMaxErrorLines);
  EXPECT_NE(kaLogger::m_errorList.back().find("line 249"), std::string::npos);
  EXPECT_NE(kaLogger::m_errorList.front().find("line 50 "), std::string::npos);
}

TEST_F(LuaServices, EveryFifthCheckTakesTheErrorListToTheReportFile) {
  kaLogger::LogError("first");
  // Four checks only count; the list must still be whole after them.
  for (int i = 0; i < 4; ++i) kaLogger::CheckReportError();
  EXPECT_EQ(kaLogger::m_errorList.size(), 1u);
  kaLogger::CheckReportError();
  EXPECT_TRUE(kaLogger::m_errorList.empty());
  EXPECT_TRUE(kaLogger::m_canTakeError) << "the local report completes at once";
  // The counter is back at 0, so the count towards the next report starts over.
  EXPECT_EQ(kaLogger::counter, 0);
  const std::string report = engine::File::ReadAllText(ErrorReportSender::FilePath());
  // The logged line ends in one space and the separator " | " begins with another, hence the two
  // spaces after "first".
  EXPECT_NE(report.find("\n first  | \n"), std::string::npos) << report;
}

TEST_F(LuaServices, LinesFromOtherThreadsReachTheErrorListOnTheNextFrame) {
  // The helper is fetched on the main thread before the workers start.
  LoggerHelper* helper = LoggerHelper::Instance();
  ASSERT_NE(helper, nullptr);
  std::vector<std::thread> threads;
  // 4 threads with 10 rounds of 2 lines queue 80 entries, half of them errors.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        const engine::Value args[] = {std::to_string(t), std::to_string(i)};
        kaLogger::LogErrorToMainThread("t{0} e{1}", args);
        kaLogger::LogToMainThread("plain");
      }
    });
  }
  // Joining first makes the pending count final and keeps the threads from still queueing during
  // the tick.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(helper->pending(), 80u);
  // Workers only queue their lines; the error list stays untouched until the main thread runs a
  // frame.
  EXPECT_TRUE(kaLogger::m_errorList.empty());
  engine::Runtime::Tick(0.1f);
  EXPECT_EQ(helper->pending(), 0u);
  EXPECT_EQ(kaLogger::m_errorList.size(), 40u) << "LOG entries are dropped";

  // A full back list drops the surplus and says so once.
  kaLogger::Reset();
  // Queues five lines more than fit. The pending count stays at the limit, and the note about the
  // 5 lost lines lands behind the queued ones, so it is the last entry.
  for (std::size_t i = 0; i < LoggerHelper::kMaxBackList + 5; ++i) helper->LogToMainThread(LOG_TYPE::LOG_ERR, "x");
  EXPECT_EQ(helper->pending(), LoggerHelper::kMaxBackList);
  engine::Runtime::Tick(0.1f);
  ASSERT_FALSE(kaLogger::m_errorList.empty());
  EXPECT_NE(kaLogger::m_errorList.back().find("LoggerHelper dropped 5 queued log lines"), std::string::npos);

  // Engine errors become error lines too.
  kaLogger::Reset();
  // No tick follows: an engine error logged on the main thread enters the list at once, without
  // going through the queue.
  engine::Debug::LogError("engine trouble");
  ASSERT_EQ(kaLogger::m_errorList.size(), 1u);
  EXPECT_NE(kaLogger::m_errorList[0].find("engine trouble \n"), std::string::npos);
  helper->Dispose();
  EXPECT_EQ(helper->pending(), 0u);
}

}  // namespace
}  // namespace Corvane::test
