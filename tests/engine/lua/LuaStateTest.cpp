/*
 * Tests the Lua host layer: script loading through a replaceable file reader, search paths,
 * protected calls, raw stack access, and the function and table references that C++ holds into a
 * state. MemoryReader stands in for the disk and logs each request, which lets a test compare the
 * exact sequence of names. The current reader is a static pointer, so a test that installs one
 * clears it again before its local reader goes away. Script errors are expected to end up in the
 * log with a false return, never as an exception in the host.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/reflect/Value.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// Serves scripts from memory and records every name asked for.
class MemoryReader : public LuaFileReader {
 public:
  // Keys are the resolved names that the loader asks for, with slashes and the .lua ending, not
  // the dotted names given to require.
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view name) override {
    // Recorded before the lookup, so that requests which find nothing show up in the list too.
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
  LuaFileReader::SetCurrent(&reader);
  auto state = MakeState();

  // Covers each way of loading from Lua. The second require must return the cached table, and
  // `extraRan` reaches 2 because dofile and the chunk from loadfile each run the script once.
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

  // Dots in module names become slashes, and loadfile("extra") and RunFile("main") gain the .lua
  // ending. game/util.lua appears once because of the require cache, extra.lua twice because
  // dofile and loadfile don't cache. The reader was current before MakeState, yet starting the
  // state asks it for nothing.
  const std::vector<std::string> expected = {"game/util.lua", "extra.lua", "extra.lua", "game/missing.lua",
                                             "nothing.lua", "main.lua"};
  EXPECT_EQ(reader.asked, expected);
  // `reader` is a local, so the static pointer must not outlive this scope.
  LuaFileReader::SetCurrent(nullptr);
}

TEST(LuaState, SyntaxErrorsAndMissingFilesAreLoggedNotThrown) {
  MemoryReader reader;
  // A syntax error: `local` needs a name before the equals sign.
  reader.files["broken.lua"] = "local = 1";
  LuaFileReader::SetCurrent(&reader);
  auto state = MakeState();
  {
    Debug::Capture capture;
    EXPECT_FALSE(state->RunFile("broken.lua"));
    EXPECT_TRUE(capture.Contains("broken.lua", LogType::Error));
    EXPECT_FALSE(state->RunFile("absent.lua"));
    EXPECT_TRUE(capture.Contains("cannot open absent.lua", LogType::Error));
  }
  // The same broken script fails differently through require, which raises a Lua error that pcall
  // can catch.
  EXPECT_TRUE(RunLua(*state, R"(
    local ok, err = pcall(require, "broken")
    assert(not ok and err:find("error loading module 'broken'", 1, true), err)
  )"));
  LuaFileReader::SetCurrent(nullptr);
}

TEST(LuaState, SearchPathsAreDeduplicatedAndFeedTheDefaultReader) {
  LuaState state;
  // Step by step: /a; /a /b; /c /a /b; then /a /c /b once /a moves to the front. A trailing slash
  // is ignored when paths are compared, so "/b" matches the "/b/" added before and
  // RemoveSearchPath("/c/") takes out "/c".
  state.AddSearchPath("/a");
  state.AddSearchPath("/b/");
  state.AddSearchPath("/c", true);
  state.AddSearchPath("/a", true);  // moves to the front
  state.AddSearchPath("/b");        // already last
  EXPECT_EQ(state.searchPaths(), (std::vector<std::string>{"/a", "/c", "/b"}));
  state.RemoveSearchPath("/c/");
  EXPECT_EQ(state.searchPaths(), (std::vector<std::string>{"/a", "/b"}));

  // No reader is installed in this test, so the default one resolves the module against the search
  // path and reads a real file.
  state.AddSearchPath(CORVANE_SOURCE_DIR "/tests/engine/lua/scripts");
  EXPECT_TRUE(RunLua(state, R"(
    local m = require "fixture.greeting"
    assert(m.text == "hello from disk")
    assert(package.path:find("tests/engine/lua/scripts/?.lua", 1, true))
  )"));
}

TEST(LuaState, ProtectedCallErrorsAreLoggedWithTracebackAndTheHostContinues) {
  auto state = MakeState();
  ASSERT_TRUE(RunLua(*state, "function Explode() local t = nil; return t.field end"));
  Debug::Capture capture;
  LuaFunctionRef f = state->GetFunction("Explode");
  ASSERT_TRUE(f.IsAlive());
  EXPECT_FALSE(f.PCall());
  // Message and traceback have to arrive as one log entry, not two.
  ASSERT_EQ(capture.Count(LogType::Error), 1);
  const std::string line = capture.lines().front().message;
  EXPECT_NE(line.find("attempt to index"), std::string::npos) << line;
  EXPECT_NE(line.find("stack traceback"), std::string::npos) << line;
  // A failed call must leave neither the function nor the error value on the stack.
  EXPECT_EQ(state->top(), 0);
  EXPECT_TRUE(RunLua(*state, "assert(1 + 1 == 2)"));
}

TEST(LuaState, FieldsAndStackTopOperateOnTheRawStack) {
  LuaState state;
  // The stack holds the table, then 5 on top. SetField pops the value, leaving one entry, and
  // GetField pushes the field, which makes the top 2.
  lua_newtable(state.L());
  lua_pushinteger(state.L(), 5);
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
  // The path leads through a function, which has no fields, and gives a dead reference instead of
  // an error.
  EXPECT_FALSE(state->GetFunction("Sum.nested").IsAlive());
  // The id follows the Lua function, not the name or the reference object: Sum and Alias agree, a
  // second lookup of Sum gives the same id, and 0 is not used for a live function.
  EXPECT_NE(sum.id(), 0);
  EXPECT_EQ(sum.id(), alias.id());
  EXPECT_NE(sum.id(), other.id());
  EXPECT_EQ(state->GetFunction("Sum").id(), sum.id());

  std::vector<Value> results;
  // An integer and a float are passed together: 2 + 3.5 gives 5.5, and the second return value
  // arrives as results[1].
  const Value args[] = {Value(2), Value(3.5)};
  ASSERT_TRUE(sum.PCall(args, &results));
  ASSERT_EQ(results.size(), 2u);
  double total = 0;
  ASSERT_TRUE(results[0].ToDouble(total));
  EXPECT_DOUBLE_EQ(total, 5.5);
  EXPECT_EQ(results[1], Value("done"));

  // Each copy holds the function on its own, so releasing one leaves the other alive. Disposing
  // the state ends all of them, after which PCall returns false.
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
  // The reference works on the live table, so a write from C++ is visible to scripts at once.
  ASSERT_TRUE(text.Set("bye", Value("Bye")));
  EXPECT_TRUE(RunLua(*state, "assert(TEXT.bye == 'Bye')"));
  std::vector<Value> out;
  const Value name[] = {Value("ann")};
  ASSERT_TRUE(text.GetFunction("greet").PCall(name, &out));
  EXPECT_EQ(out.at(0), Value("hi ann"));
}

}  // namespace
}  // namespace engine::luatest
