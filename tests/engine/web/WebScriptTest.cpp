/*
 * Checks the web classes as Lua scripts see them, from the registered types through the bindings
 * to a real loopback server. Each test runs a chunk of Lua whose own asserts do the checking, and
 * Run turns a failed chunk into a test failure with the logged text. Long waits happen in a Lua
 * routine that moves forward only while the C++ side runs frames. Globals carry values from one
 * chunk to the next, because a chunk's locals end with it.
 */
#include <array>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/lua/LuaLooper.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/web/WebTypes.h"
#include "tests/engine/web/WebTest.h"

namespace engine::webtest {
namespace {

// Scripts drive web requests through the registry's Engine.WebRequest and
// friends, with routines advanced by the per-frame driver.
class WebScript : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    AddGreetingRoutes(server_);
    ASSERT_TRUE(server_.Start());
    // Has to come before Bind, which hands the registry's types to the Lua state.
    EnsureWebTypesRegistered();
    lua_ = std::make_unique<LuaState>();
    lua_->Bind(TypeRegistry::Global());
    ASSERT_TRUE(lua_->Start());
    looper_ = GameObject::Create("lua")->AddComponent<LuaLooper>();
    // The looper gets a plain pointer while the fixture keeps ownership, which sets the order in
    // TearDown.
    looper_->SetState(lua_.get());
    // base ends with a slash, so scripts append route names without one. Get lets C++ read a
    // global by name, and errorOf fails the test when the function it is given raises nothing.
    ASSERT_TRUE(Run("base = '" + server_.Url("/") + "'\n" + R"(
      Result = Engine.WebRequestResult
      function Get(name) return _G[name] end
      function errorOf(f) local ok, err = pcall(f) assert(not ok, "no error") return err end
    )"));
  }
  void TearDown() override {
    // The looper has to stop using the Lua state before the state is destroyed, and both steps
    // come before the runtime shuts down.
    looper_->Stop();
    lua_.reset();
    WebTest::TearDown();
  }

  ::testing::AssertionResult Run(std::string_view code) {
    // Has to exist before the script runs in order to catch the messages it logs, which become the
    // failure text.
    Debug::Capture capture;
    if (lua_->DoString(code, "=test")) return ::testing::AssertionSuccess();
    std::string log;
    for (const Debug::Line& line : capture.lines()) log += line.message + "\n";
    return ::testing::AssertionFailure() << log;
  }
  bool Flag(const char* name) {
    std::vector<Value> out;
    // Only a real true counts. A global that is not set yet, a failed call or any other value
    // gives false, so this can be polled.
    return lua_->GetFunction("Get").PCall(std::array{Value(name)}, &out) && !out.empty() && out[0] == Value(true);
  }

  LoopbackServer server_;
  std::unique_ptr<LuaState> lua_;
  LuaLooper* looper_ = nullptr;
};

TEST_F(WebScript, ARoutineWaitsOnEachRequestAndReadsItsOutcome) {
  // The routine handles the four requests one after another, yielding at Routine.Operation until
  // each is done. Right after sending, a request must still be in progress. The outcomes go into
  // the global seen, because the next chunk reads them.
  ASSERT_TRUE(Run(R"(
    local cases = {
      {name = "get", make = function()
        local r = Engine.WebRequest.Get(base .. "hello")
        r:SetRequestHeader("X-Token", "t1")
        assert(r:GetRequestHeader("X-Token") == "t1")
        return r
      end},
      {name = "post", make = function()
        local form = Engine.WebForm.New()
        form:AddField("version", 3)
        form:AddField("channel", "default")
        return Engine.WebRequest.Post(base .. "form", form)
      end},
      {name = "missing", make = function() return Engine.WebRequest.Get(base .. "missing") end},
      {name = "refused", make = function() return Engine.WebRequest.Get("http://127.0.0.1:1/") end},
    }
    seen = {}
    Routine.Start(function()
      for _, c in ipairs(cases) do
        local r = c.make()
        r.timeout = 5
        local op = r:SendWebRequest()
        assert(not r.isDone and op.webRequest == r and r.result == Result.InProgress)
        Routine.Operation(op)
        seen[c.name] = {r = r, text = r.downloadHandler.text, data = r.downloadHandler.data}
      end
      finished = true
    end)
  )"));
  // An assert that fails inside the routine stops it before finished is set, so it shows up here
  // as a wait that runs out.
  ASSERT_TRUE(RunFramesUntil([&] { return Flag("finished"); }));
  // Where C++ reports an empty error text, scripts get nil, so a plain truth test on error works
  // in Lua. A refused connection has no status, hence response code 0.
  ASSERT_TRUE(Run(R"(
    local get = seen.get
    assert(get.text == "hello world" and get.data == "hello world", get.text)
    assert(get.r.result == Result.Success and get.r.error == nil and get.r.responseCode == 200)
    assert(get.r:GetResponseHeader("x-echo") == "t1" and get.r.downloadProgress == 1)
    assert(get.r.downloadedBytes == 11 and not get.r.isNetworkError and not get.r.isHttpError)
    assert(get.r.downloadHandler.isDone and get.r.downloadHandler.error == nil)

    assert(seen.post.text == "3|default", seen.post.text)

    local missing = seen.missing.r
    assert(missing.result == Result.ProtocolError and missing.isHttpError and not missing.isNetworkError)
    assert(missing.responseCode == 404 and missing.error == "HTTP/1.1 404 Not Found", missing.error)
    assert(seen.missing.text == "no such page", "error bodies are kept for the log")

    local refused = seen.refused.r
    assert(refused.result == Result.ConnectionError and refused.isNetworkError and refused.responseCode == 0)
    assert(refused.error:find("Cannot connect to destination host", 1, true) == 1, refused.error)
  )"));
}

TEST_F(WebScript, ScriptsChooseTheDownloadHandlerAndDisposeRequests) {
  const std::string target = (temp_.path() / "hello.txt").string();
  // New creates a request without a download handler, unlike Get, so the script has to supply one.
  // The file handler writes to disk and therefore reports empty data. Disposing of a request that
  // was just sent ends it as a connection error and drops its handler.
  ASSERT_TRUE(Run("target = '" + target + "'\n" + R"(
    local r = Engine.WebRequest.New(base .. "hello", "GET")
    assert(r.downloadHandler == nil and r.method == "GET" and r.useHttpContinue and r.redirectLimit == 10)
    local file = Engine.DownloadHandlerFile.New(target)
    r.downloadHandler = file
    assert(r.downloadHandler == file and file.path == target and not file.isDone)
    assert(r:WaitForCompletion() == Result.Success and file.isDone and file.data == "")

    local buffer = Engine.WebRequest.Get(base .. "hello")
    buffer:SendWebRequest()
    buffer:Dispose()
    assert(buffer.downloadHandler == nil and buffer.isDone and buffer.result == Result.ConnectionError)
  )"));
  // Read back from C++, because the script has no view of what the file handler wrote.
  EXPECT_EQ(File::ReadAllText(target), "hello world");
}

TEST_F(WebScript, WrongArgumentsRaiseTheBindingsTexts) {
  // The whole message is compared, so the texts must carry no script position in front. Methods,
  // constructors, property types and read-only properties each have their own wording. The last
  // asserts show that a refused call has no side effect: the request is still unsent and its
  // timeout is still 0.
  ASSERT_TRUE(Run(R"(
    local r = Engine.WebRequest.Get(base .. "hello")
    local cases = {
      {function() Engine.WebRequest.Post(base, "body") end, "invalid arguments to method: Engine.WebRequest.Post"},
      {function() Engine.WebForm.New():AddField("a", 1.5) end, "invalid arguments to method: Engine.WebForm.AddField"},
      {function() r:SetRequestHeader("X-Only-Name") end,
       "invalid arguments to method: Engine.WebRequest.SetRequestHeader"},
      {function() Engine.WebRequest.New(1, 2) end, "invalid arguments to ctor method: Engine.WebRequest.New"},
      {function() r.timeout = "x" end, "Engine.WebRequest.timeout: bad argument #1: expected int, got string"},
      {function() r.downloadHandler = Engine.WebForm.New() end,
       "Engine.WebRequest.downloadHandler: bad argument #1: expected DownloadHandler, got object"},
      {function() r.isDone = true end, "Engine.WebRequest.isDone is read-only"},
      {function() r.result = Result.Success end, "Engine.WebRequest.result is read-only"},
    }
    for i, c in ipairs(cases) do
      local err = errorOf(c[1])
      assert(err == c[2], "case " .. i .. ": " .. tostring(err))
    end
    assert(Engine.DownloadHandler.New == nil, "the base handler is abstract")
    assert(not r.isSent and r.timeout == 0, "refused calls change nothing")
  )"));
}

}  // namespace
}  // namespace engine::webtest
