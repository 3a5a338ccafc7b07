/*
 * Exercises LuaState and the function and table references it hands out, mostly by running small
 * scripts and then looking at the host side. Script loads are steered through the static current
 * LuaFileReader, which tests point at a local reader and must set back to null before that reader
 * goes out of scope. The remaining tests cover search paths, the memory limit, error logging and
 * the lifetime of references. A recurring check is that a failure comes back as a false result or
 * a catchable Lua error, after which the state can still run scripts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>

#include "engine/reflect/Value.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// Serves scripts from memory and records every name asked for.
class MemoryReader : public LuaFileReader {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view name) override {
    // The name is recorded before the lookup, so requests for missing scripts appear in asked too,
    // in order and with repeats.
    asked.emplace_back(name);
    auto it = files.find(std::string(name));
    if (it == files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
};

TEST(LuaState, EveryScriptLoadGoesThroughTheCurrentReader) {
  MemoryReader reader;
  reader.files["game/util.lua"] = "return { answer = 41 }";
  reader.files["extra.lua"] = "extraRan = (extraRan or 0) + 1; return 'extra'";
  reader.files["main.lua"] = "mainRan = true";
  // Only the address is handed over, so the reader has to outlive its time as the current one.
  LuaFileReader::SetCurrent(&reader);
  auto state = MakeState();

  // Dots in a module name become slashes and a missing .lua is added. extraRan ends at 2 because
  // dofile runs the chunk once and loadfile only compiles it, leaving the second run to chunk().
  EXPECT_TRUE(RunLua(*state, R"(
    local util = require "game.util"
    assert(util.answer == 41)
    assert(require("game.util") == util, "require caches the module")
    assert(dofile("extra.lua") == "extra")
    local chunk = assert(loadfile("extra"))
    chunk()
    assert(extraRan == 2)
    local ok, err = pcall(require, "game.missing")
    assert(not ok and err:find("game/missing.lua", 1, true), err)
    assert(loadfile("nothing") == nil)
  )"));
  EXPECT_TRUE(state->RunFile("main"));
  EXPECT_TRUE(RunLua(*state, "assert(mainRan == true)"));

  // game/util.lua appears once although it is required twice, because the second require is
  // answered from the cache. extra.lua appears twice, as dofile and loadfile each read it again.
  const std::vector<std::string> expected = {"game/util.lua", "extra.lua", "extra.lua", "game/missing.lua",
                                             "nothing.lua", "main.lua"};
  EXPECT_EQ(reader.asked, expected);
  LuaFileReader::SetCurrent(nullptr);
}

TEST(LuaState, SyntaxErrorsAndMissingFilesAreLoggedNotThrown) {
  MemoryReader reader;
  reader.files["broken.lua"] = "local = 1";
  LuaFileReader::SetCurrent(&reader);
  auto state = MakeState();
  {
    // This capture ends with the block, before RunLua below starts one of its own.
    Debug::Capture capture;
    EXPECT_FALSE(state->RunFile("broken.lua"));
    EXPECT_TRUE(capture.Contains("broken.lua", LogType::Error));
    EXPECT_FALSE(state->RunFile("absent.lua"));
    EXPECT_TRUE(capture.Contains("cannot open absent.lua", LogType::Error));
  }
  // The same broken script that RunFile only logs reaches a script calling require as an error it
  // can catch.
  EXPECT_TRUE(RunLua(*state, R"(
    local ok, err = pcall(require, "broken")
    assert(not ok and err:find("error loading module 'broken'", 1, true), err)
  )"));
  LuaFileReader::SetCurrent(nullptr);
}

TEST(LuaState, SearchPathsAreDeduplicatedAndFeedTheDefaultReader) {
  LuaState state;
  state.AddSearchPath("/a");
  state.AddSearchPath("/b/");
  state.AddSearchPath("/c", true);
  state.AddSearchPath("/a", true);  // moves to the front
  state.AddSearchPath("/b");        // already last
  // Step by step the list is /a, then /a /b, then /c /a /b, then /a /c /b, and the last call
  // changes nothing. The trailing slash of "/b/" is dropped on entry, which is how "/b" is
  // recognised as the same path.
  EXPECT_EQ(state.searchPaths(), (std::vector<std::string>{"/a", "/c", "/b"}));
  state.RemoveSearchPath("/c/");
  EXPECT_EQ(state.searchPaths(), (std::vector<std::string>{"/a", "/b"}));

  state.AddSearchPath(CORVANE_SOURCE_DIR "/tests/engine/lua/scripts");
  // No reader is set here, so the module is looked up on disk along the search paths, and the
  // added folder also has to show in package.path.
  EXPECT_TRUE(RunLua(state, R"(
    local m = require "fixture.greeting"
    assert(m.text == "hello from disk")
    assert(package.path:find("tests/engine/lua/scripts/?.lua", 1, true))
  )"));
}

// A reader that fails the way C++ code fails: by throwing.
class ThrowingReader : public LuaFileReader {
 public:
  enum class Kind { Runtime, OutOfMemory, NotAnException };
  explicit ThrowingReader(Kind kind) : kind_(kind) {}

  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view) override {
    switch (kind_) {
      case Kind::Runtime:
        throw std::runtime_error("disk on fire");
      case Kind::OutOfMemory:
        throw std::bad_alloc();
      case Kind::NotAnException:
        // A thrown int does not derive from std::exception, so a handler for that type alone would
        // miss it.
        throw 42;
    }
    // The three kinds above all throw, so this is reached only with a value outside the enum, and
    // it gives the function a result on the path past the switch.
    return std::nullopt;
  }

 private:
  Kind kind_;
};

// Every script load from Lua turns a C++ failure into a Lua error the
// script can catch; PUC Lua would otherwise end the process.
TEST(LuaState, FailuresOfTheReaderBecomeLuaErrors) {
  const struct {
    ThrowingReader::Kind kind;
    const char* text;
  } cases[] = {
      {ThrowingReader::Kind::Runtime, "disk on fire"},
      {ThrowingReader::Kind::OutOfMemory, "not enough memory"},
      // LuaJIT's pcall turns a foreign C++ exception into its own error.
      {ThrowingReader::Kind::NotAnException, CORVANE_LUAJIT ? "C++ exception" : "unknown host error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ThrowingReader reader(c.kind);
    LuaFileReader::SetCurrent(&reader);
    auto state = MakeState();
    // The expected text is passed as a global, so one script can serve all the cases.
    lua_pushstring(state->L(), c.text);
    lua_setglobal(state->L(), "expected");
    // loadfile answers nil and the message; on LuaJIT a foreign exception
    // is raised from it instead, which is still a Lua error.
    EXPECT_TRUE(RunLua(*state, R"(
      for _, load in ipairs({require, dofile, loadfile}) do
        local ok, chunk, err = pcall(load, "game.main")
        if ok then assert(load == loadfile and chunk == nil) else err = chunk end
        assert(tostring(err):find(expected, 1, true), tostring(err))
      end
    )"));
    Debug::Capture capture;
    // RunFile is called from the host with no script around it to catch anything, so the failure
    // has to end as a false result and a log entry.
    EXPECT_FALSE(state->RunFile("main"));
    EXPECT_TRUE(capture.Contains("main.lua", LogType::Error));
    LuaFileReader::SetCurrent(nullptr);
  }
}

TEST(LuaState, FoldersOnTheSearchPathAreNotScripts) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const auto root = std::filesystem::temp_directory_path() / ("lua-folders-" + std::to_string(::getpid()));
  // These are directories whose names end in .lua. On Linux a directory can be opened for reading,
  // so a successful open alone does not prove that a script was found.
  std::filesystem::create_directories(root / "folder.lua");
  std::filesystem::create_directories(root / "pkg.lua");
  LuaState state;
  state.AddSearchPath(root.string());
  // The outcome is kept in a variable so that the folders are removed before it is checked.
  const bool ran = RunLua(state, R"(
    local ok, err = pcall(dofile, "folder.lua")
    assert(not ok and err:find("cannot open folder.lua", 1, true), err)
    ok, err = pcall(require, "pkg")
    assert(not ok and err:find("no script 'pkg.lua'", 1, true), err)
    assert(loadfile("folder") == nil)
  )");
  std::filesystem::remove_all(root);
  EXPECT_TRUE(ran);
}

// The state's allocator refuses growth past the limit; the script gets the
// runtime's memory error and the state stays usable.
TEST(LuaState, AScriptAllocatingWithoutBoundGetsAMemoryError) {
  auto state = MakeState();
  // The shift by 20 turns 48 into 48 MiB, or 50331648 bytes, which the loop below passes long
  // before its billion rounds are over.
  state->SetMemoryLimit(std::size_t{48} << 20);
  // Appending i makes each string different, since Lua could otherwise share one copy and memory
  // would hardly grow. The table is local to the function inside pcall, so it becomes garbage once
  // the error has unwound that call.
  EXPECT_TRUE(RunLua(*state, R"(
    local ok, err = pcall(function()
      local hoard = {}
      for i = 1, 1e9 do hoard[i] = string.rep("x", 64) .. i end
    end)
    assert(not ok and tostring(err):find("memory", 1, true), tostring(err))
    collectgarbage()
    assert(#string.rep("y", 1000) == 1000, "the state recovers once the hoard is garbage")
  )"));
  {
    Debug::Capture capture;
    // Here no pcall surrounds the loop, so the memory error reaches DoString, which logs it and
    // returns false.
    EXPECT_FALSE(state->DoString("local t = {} while true do t[#t + 1] = {} end"));
    EXPECT_TRUE(capture.Contains("not enough memory", LogType::Error));
  }
  // The unit is kilobytes, so the bound is 8 MiB, far below the 48 MiB limit that was just
  // reached.
  EXPECT_LT(state->memoryKilobytes(), 8 * 1024) << "the hoard is collected as soon as the error is caught";
  // The host's own pushes outside a script are never refused, even when a
  // script keeps what it took (a refusal there has nothing to catch it).
  EXPECT_FALSE(state->DoString("hoard = {} while true do hoard[#hoard + 1] = {} end"));
  for (int i = 0; i < 100; ++i) {
    state->Push(Value("host text " + std::to_string(i)));
    state->setTop(0);
  }
  // Dropping the global makes the table garbage, and collecting it gives later scripts room again.
  EXPECT_TRUE(RunLua(*state, "hoard = nil collectgarbage() assert(1 + 1 == 2)"));
}

TEST(LuaState, NewStatesTakeTheDefaultMemoryLimit) {
  EXPECT_EQ(LuaState().memoryLimit(), LuaState::kDefaultMemoryLimit);
  LuaState::SetDefaultMemoryLimit(std::size_t{8} << 20);
  LuaState small;
  // The default is restored at once because it is shared by states created later. It also shows
  // that small took its 8 MiB at construction and is not affected by the change.
  LuaState::SetDefaultMemoryLimit(LuaState::kDefaultMemoryLimit);
  EXPECT_EQ(small.memoryLimit(), std::size_t{8} << 20);
  // One string of 16 MiB is twice the limit of this state, so a single request is enough to be
  // refused.
  EXPECT_FALSE(small.DoString("local s = string.rep('z', 16 * 1024 * 1024)"));
}

TEST(LuaState, ProtectedCallErrorsAreLoggedWithTracebackAndTheHostContinues) {
  auto state = MakeState();
  ASSERT_TRUE(RunLua(*state, "function Explode() local t = nil; return t.field end"));
  // Started after the setup script, so the single error counted below belongs to the failing
  // PCall.
  Debug::Capture capture;
  LuaFunctionRef f = state->GetFunction("Explode");
  ASSERT_TRUE(f.IsAlive());
  EXPECT_FALSE(f.PCall());
  // There must be exactly one entry, which means the message and the traceback searched for below
  // are logged together and not as separate lines.
  ASSERT_EQ(capture.Count(LogType::Error), 1);
  const std::string line = capture.lines().front().message;
  EXPECT_NE(line.find("attempt to index"), std::string::npos) << line;
  EXPECT_NE(line.find("stack traceback"), std::string::npos) << line;
  EXPECT_EQ(state->top(), 0);
  EXPECT_TRUE(RunLua(*state, "assert(1 + 1 == 2)"));
}

TEST(LuaState, FieldsAndStackTopOperateOnTheRawStack) {
  LuaState state;
  lua_newtable(state.L());
  lua_pushinteger(state.L(), 5);
  // With the table at -2 and the number on top, SetField stores the number and pops it. The table
  // is then at -1 for GetField, which pushes the 5, so the stack holds two entries.
  state.SetField(-2, "five");
  state.GetField(-1, "five");
  EXPECT_EQ(lua_tointeger(state.L(), -1), 5);
  EXPECT_EQ(state.top(), 2);
  state.setTop(0);
  EXPECT_EQ(state.top(), 0);
}

TEST(LuaFunctionRef, CallsWithArgumentsAndResultsAndKeepsAStableId) {
  auto state = MakeState();
  ASSERT_TRUE(RunLua(*state, R"(
    function Sum(a, b) return a + b, "done" end
    Alias = Sum
    function Other() end
  )"));
  LuaFunctionRef sum = state->GetFunction("Sum");
  LuaFunctionRef alias = state->GetFunction("Alias");
  LuaFunctionRef other = state->GetFunction("Other");
  ASSERT_TRUE(sum.IsAlive());
  EXPECT_FALSE(state->GetFunction("Missing").IsAlive());
  // The dotted path leads through a function and not a table, and this has to give a dead
  // reference, as a missing name does.
  EXPECT_FALSE(state->GetFunction("Sum.nested").IsAlive());
  EXPECT_NE(sum.id(), 0);
  // Alias holds the same function value as Sum, so the id follows the function itself and not the
  // name or the reference used to reach it.
  EXPECT_EQ(sum.id(), alias.id());
  EXPECT_NE(sum.id(), other.id());
  EXPECT_EQ(state->GetFunction("Sum").id(), sum.id());

  std::vector<Value> results;
  const Value args[] = {Value(2), Value(3.5)};
  ASSERT_TRUE(sum.PCall(args, &results));
  ASSERT_EQ(results.size(), 2u);
  double total = 0;
  ASSERT_TRUE(results[0].ToDouble(total));
  EXPECT_DOUBLE_EQ(total, 5.5);
  EXPECT_EQ(results[1], Value("done"));

  // The copy keeps its own hold on the function, so releasing sum leaves it usable. Disposing of
  // the state ends it, and a call through such a dead reference answers false.
  LuaFunctionRef copy = sum;
  sum.Release();
  EXPECT_FALSE(sum.IsAlive());
  EXPECT_TRUE(copy.IsAlive());
  state->Dispose();
  EXPECT_FALSE(copy.IsAlive());
  EXPECT_FALSE(copy.PCall());
}

TEST(LuaTableRef, ReadsWritesAndFindsFunctions) {
  auto state = MakeState();
  ASSERT_TRUE(RunLua(*state, "TEXT = { hello = 'Hello', greet = function(n) return 'hi ' .. n end }"));
  LuaTableRef text = state->GetTable("TEXT");
  ASSERT_TRUE(text.IsAlive());
  EXPECT_FALSE(state->GetTable("NOPE").IsAlive());
  Value v;
  ASSERT_TRUE(text.Get("hello", v));
  EXPECT_EQ(v, Value("Hello"));
  // Set writes to the live Lua table, not to a copy, so the script that follows sees the new
  // entry.
  ASSERT_TRUE(text.Set("bye", Value("Bye")));
  EXPECT_TRUE(RunLua(*state, "assert(TEXT.bye == 'Bye')"));
  std::vector<Value> out;
  const Value name[] = {Value("ann")};
  ASSERT_TRUE(text.GetFunction("greet").PCall(name, &out));
  // at() throws if the call gave no result, where plain indexing into an empty vector would be
  // undefined.
  EXPECT_EQ(out.at(0), Value("hi ann"));
}

}  // namespace
}  // namespace engine::luatest
