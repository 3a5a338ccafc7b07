/*
 * Tests how a Button passes clicks on by three routes: C++ listeners, calls wired in a scene
 * document, and Lua functions. The fixture restarts the runtime and creates a button on an object
 * called BtnSure, then a test presses it and reads back a log or a click counter. ClickTarget must
 * be registered before the type registry is sealed, because the document names both the type and
 * its OnOk method as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/UITypes.h"

namespace engine::test {
namespace {

// A document-wired click target.
class ClickTarget : public Behaviour {
  ENGINE_OBJECT(ClickTarget, Behaviour)

 public:
  ClickTarget() = default;
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }
  void OnOk() { ++clicks; }
  int clicks = 0;
};

// The static's initialiser runs on the first call and later calls skip it, so the registry is
// filled and sealed once per process however many tests run. An empty result from Seal is taken to
// mean that registration went well.
void EnsureTypes() {
  static const bool once = [] {
    EnsureUITypesRegistered();
    TypeRegistry::Global().Class<ClickTarget>("Test.UI", "ClickTarget").Method<&ClickTarget::OnOk>("OnOk");
    EXPECT_TRUE(TypeRegistry::Global().Seal().empty());
    return true;
  }();
  (void)once;
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTypes();
    Debug::SetConsoleOutput(false);
    // Shut down first and create the button afterwards, so the new object belongs to the fresh
    // runtime.
    Runtime::Shutdown();
    button = GameObject::Create("BtnSure")->AddComponent<Button>();
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
  // The fixture doesn't own this. One test destroys the object during a click, and the pointer
  // must not be used after that.
  Button* button = nullptr;
  std::vector<std::string> log;
};

TEST_F(ButtonTest, ClicksReachListenersInOrderOnlyWhileActiveAndInteractable) {
  button->onClick()->AddListener([this] { log.push_back("a"); });
  const auto b = button->onClick()->AddListener([this] { log.push_back("b"); });
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

  struct Case {
    const char* what;
    bool interactable, enabled, active, clicks;
  } cases[] = {{"all on", true, true, true, true},
               {"not interactable", false, true, true, false},
               {"disabled", true, false, true, false},
               {"inactive object", true, true, false, false}};
  // The first row has everything on and each later row turns off a single condition, so a failing
  // row names the condition that was ignored. All three are set on every pass, which keeps one
  // row's state out of the next.
  for (const Case& c : cases) {
    log.clear();
    button->setInteractable(c.interactable);
    button->setEnabled(c.enabled);
    button->gameObject()->SetActive(c.active);
    EXPECT_EQ(button->Press(), c.clicks) << c.what;
    EXPECT_EQ(log.empty(), !c.clicks) << c.what;
  }
  // The last row left the object inactive, and the clicks below need all three conditions on
  // again.
  button->gameObject()->SetActive(true);
  button->setEnabled(true);
  button->setInteractable(true);

  log.clear();
  // A token works once: the first removal finds the listener, the second finds nothing and returns
  // false.
  EXPECT_TRUE(button->onClick()->RemoveListener(b));
  EXPECT_FALSE(button->onClick()->RemoveListener(b));
  button->OnPointerClick();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  button->onClick()->RemoveAllListeners();
  EXPECT_EQ(button->onClick()->listenerCount(), 0);
  // The log still holds the "a" from the pointer click, so a size of 1 means this press added
  // nothing.
  button->Press();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ButtonTest, ListenersAddedOrRemovedDuringAClickWaitForTheNext) {
  // Declared before the first listener so that the lambda can refer to it. It gets its real value
  // below, before the first Press runs the lambda.
  ButtonClickedEvent::Token second = 0;
  button->onClick()->AddListener([&] {
    log.push_back("first");
    button->onClick()->RemoveListener(second);
    button->onClick()->AddListener([&] { log.push_back("late"); });
  });
  second = button->onClick()->AddListener([&] { log.push_back("second"); });
  button->Press();
  // The two changes are treated differently. The removal counts at once, so "second" does not run
  // in this click, while the listener added during the click is held back until the next one.
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  button->onClick()->AddListener([&] { Object::DestroyImmediate(button->gameObject()); });
  button->onClick()->AddListener([&] { log.push_back("after destroy"); });
  button->Press();  // a listener may destroy the button: its remaining listeners are dropped
  // The second press runs "first", the "late" added by the first press, and then the destroying
  // listener. The "late" that "first" adds again during this press is not run, so the word appears
  // once.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(ButtonTest, DocumentCallsRunFirstAndCopyWithTheButton) {
  DocumentLoader loader(TypeRegistry::Global());
  std::string error;
  // The click target has id 1 and the button's persistent call points at it with ref 1, so the
  // loader has to link a child's event to a component on its parent.
  ASSERT_TRUE(loader.LoadScene("dialog", R"({"objects": [
    {"name": "tip", "components": [{"id": 1, "type": "ClickTarget"}],
     "children": [{"name": "ok", "components": [{"type": "Button", "fields": {"interactable": true,
       "onClick": {"fields": {"persistentCalls": [{"fields": {"target": {"ref": 1}, "methodName": "OnOk"}}]}}}}]}]}]})",
                               SceneManager::GetActiveScene(), &error))
      << error;
  GameObject* tip = GameObject::Find("tip");
  ASSERT_NE(tip, nullptr);
  Button* ok = GameObject::Find("tip/ok")->GetComponent<Button>();
  // The listener logs the counter as it stands when it runs: "runtime:1" means OnOk had already
  // been called, and "runtime:0" would mean the reverse order.
  ok->onClick()->AddListener([&] { log.push_back("runtime:" + std::to_string(tip->GetComponent<ClickTarget>()->clicks)); });
  ok->Press();
  EXPECT_EQ(tip->GetComponent<ClickTarget>()->clicks, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"runtime:1"}));  // persistent calls ran first

  // A copy calls its own target; run-time listeners are not copied.
  GameObject* copy = Instantiate(tip);
  ASSERT_NE(copy, nullptr);
  Button* copiedOk = copy->transform()->Find("ok")->gameObject()->GetComponent<Button>();
  EXPECT_NE(copiedOk->onClick(), ok->onClick());
  // The copy does carry the document call, as the press below shows, so listenerCount leaves
  // persistent calls out.
  EXPECT_EQ(copiedOk->onClick()->listenerCount(), 0);
  copiedOk->Press();
  // The original had counted one click before it was copied. The copy reads 1 and not 2, so its
  // counter began at 0, and the original staying at 1 shows that the copied call points at the
  // copied target.
  EXPECT_EQ(copy->GetComponent<ClickTarget>()->clicks, 1);
  EXPECT_EQ(tip->GetComponent<ClickTarget>()->clicks, 1);
}

TEST_F(ButtonTest, ScriptsAddListenersAndClick) {
  LuaState lua;
  lua.Bind(TypeRegistry::Global());
  lua.Start();
  // Collects log messages so that a failing script can print its last one in the assertion.
  Debug::Capture capture;
  ASSERT_TRUE(lua.DoString(R"(
    local go = Engine.GameObject.Find("BtnSure")
    local btn = go:GetComponent("Button")
    clicks = 0
    btn.onClick:AddListener(function() clicks = clicks + 1 end)
    btn:Press()
    btn.interactable = false
    btn:Press()
    btn.interactable = true
    btn.onClick:Invoke()
  )", "=test")) << (capture.lines().empty() ? "" : capture.lines().back().message);
  // The first Press and the Invoke count, the Press while interactable was false does not. The
  // variable is a Lua global, so it is still there in this second chunk.
  ASSERT_TRUE(lua.DoString("assert(clicks == 2, clicks)", "=check"));
  EXPECT_EQ(button->onClick()->listenerCount(), 1);

  // Removing by function finds the listener even though each pass wraps the
  // function anew; a different function with the same body is not it.
  ASSERT_TRUE(lua.DoString(R"(
    local btn = Engine.GameObject.Find("BtnSure"):GetComponent("Button")
    local count = function() clicks = clicks + 10 end
    btn.onClick:AddListener(count)
    btn.onClick:RemoveListener(function() clicks = clicks + 10 end)
    btn:Press()
    assert(clicks == 13, clicks)
    btn.onClick:RemoveListener(count)
    btn:Press()
    assert(clicks == 14, clicks)
  )", "=remove")) << (capture.lines().empty() ? "" : capture.lines().back().message);
  // One press adds 1 from the first script's listener and 10 from count, taking clicks from 2 to
  // 13. With count removed the next press adds 1, giving 14, and the first script's listener is
  // the one left.
  EXPECT_EQ(button->onClick()->listenerCount(), 1);
  // The button still holds a Lua function as a listener, and the Lua state is closed here before
  // TearDown shuts the runtime down.
  lua.Dispose();
}

}  // namespace
}  // namespace engine::test
