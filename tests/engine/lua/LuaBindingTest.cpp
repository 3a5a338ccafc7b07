/*
 * Checks how C++ types behave when Lua scripts use them: overload choice, argument and self
 * checks, object lifetime, enumerations, value types and callbacks. The table-driven part joins
 * each snippet of kCases to kPrelude and runs it in a new state, so the asserts inside the script
 * decide the result. Tests that need a C++ hold on the object stand alone: they push a Gadget,
 * store it as a Lua global, and then alternate scripts with host calls. Globals carry values from
 * one script to the next within a state, because a chunk's locals end with it.
 */
#include <gtest/gtest.h>

#include "engine/reflect/Value.h"
#include "tests/engine/core/AllocationCounter.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace engine::luatest {
namespace {

// Each case runs with a fresh state and `g`, a Gadget made through New.
struct BindingCase {
  // Ends up as the last part of the gtest name, so it must be unique within kCases and use only
  // letters, digits and underscores.
  const char* name;
  // Runs in the same chunk as kPrelude, which is why a snippet can use the locals errorOf and g
  // without declaring them. A failed assert raises a Lua error, and the case then counts as failed
  // through RunLua's result.
  const char* code;
};

// Lua helper: the error text of calling f, or fails when it succeeds.
constexpr const char* kPrelude = R"(
  local function errorOf(f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "expected an error")
    return err
  end
  local g = Test.Kit.Gadget.New("first")
)";

// Overloads are tried in declaration order: 2 takes int, 2.5 skips to double, and 2^31, one past
// the int maximum 2147483647, goes to double too. Add has no overload that takes a double, so it
// refuses 2^31; 2^32 + 1 is listed because cutting it to 32 bits would give a valid-looking 1. A
// bad self has its own wording, apart from bad arguments: a foreign value reports "got nil", an
// object of another class reports that class. Bounds of centre 0 and size 2 span -1 to 1, so
// encapsulating x = 3 moves only the maximum.
const BindingCase kCases[] = {
    {"OverloadByCount", R"(
      assert(g:Describe(1) == "int")
      assert(g:Describe(1, 2) == "two ints")
    )"},
    {"OverloadByKindFirstMatchInDeclarationOrder", R"(
      assert(g:Describe(2) == "int", "an integral number takes the first (int) overload")
      assert(g:Describe(2.5) == "double", "a fraction skips int")
      assert(g:Describe("2") == "string", "strings are not numbers")
      assert(g:Describe(g) == "gadget")
      assert(g:Describe(nil) == "gadget", "nil takes an object parameter")
      assert(g:Describe(Engine.Vector2.New(1, 2)) == "vector2")
      assert(g:Describe(Engine.Vector3.New(1, 2, 3)) == "vector3")
    )"},
    {"NoMatchingOverloadNamesModuleClassAndMember", R"(
      assert(errorOf(function() return g:Describe(true) end) ==
             "invalid arguments to method: Test.Kit.Gadget.Describe")
      assert(errorOf(function() return g:Describe(1, 2, 3) end) ==
             "invalid arguments to method: Test.Kit.Gadget.Describe")
      assert(errorOf(function() return Test.Kit.Gadget.Multiply(1) end) ==
             "invalid arguments to method: Test.Kit.Gadget.Multiply")
      assert(errorOf(function() return Test.Kit.Gadget.New(true) end) ==
             "invalid arguments to ctor method: Test.Kit.Gadget.New")
      assert(errorOf(function() return g:Add(1.5) end) == "invalid arguments to method: Test.Kit.Gadget.Add")
    )"},
    {"IntegerParametersTakeOnlyIntegersInTheirRange", R"(
      local refused = "invalid arguments to method: Test.Kit.Gadget."
      for _, c in ipairs({{2^31 - 1, "int"}, {-2^31, "int"}, {2^31, "double"}, {-2^31 - 1, "double"},
                          {2^53, "double"}, {2^32 + 1, "double"}}) do
        assert(g:Describe(c[1]) == c[2], string.format("%.0f picks %s", c[1], c[2]))
      end
      assert(g:Add(-2^31) == -2^31 + 1)
      for _, n in ipairs({2^31, -2^31 - 1, 2^32 + 1, 2^62}) do
        assert(errorOf(function() return g:Add(n) end) == refused .. "Add")
        assert(errorOf(function() return Test.Kit.Gadget.Add(g, n) end) == refused .. "Add")
        assert(errorOf(function() return Test.Kit.Gadget.Multiply(n, 1) end) == refused .. "Multiply")
        local err = errorOf(function() g.baseValue = n end)
        assert(err:find("baseValue: bad argument #1", 1, true), err)
      end
      assert(g.baseValue == 7)
    )"},
    {"ObjectParametersTakeOnlyTheirClass", R"(
      local refused = "invalid arguments to method: Test.Kit.Gadget."
      local other = Engine.GameObject.New("other")
      local op = Test.Kit.ManualOperation.New and Test.Kit.ManualOperation.New() or other
      for _, wrong in ipairs({other, op, other.transform}) do
        assert(errorOf(function() return g:Describe(wrong) end) == refused .. "Describe", tostring(wrong))
        assert(errorOf(function() return Test.Kit.Gadget.Hold(wrong) end) == refused .. "Hold", tostring(wrong))
      end
      assert(Test.Kit.Gadget.Hold(g) == g and g:Describe(Test.Kit.Gadget.Make()) == "gadget")
    )"},
    {"NewBuildsHostObjectsOnlyWhereRegistered", R"(
      assert(g.label == "first")
      assert(Test.Kit.Gadget.New().label == "")
      assert(Test.Kit.Widget.New == nil)
      local made = Test.Kit.Gadget.Make()
      assert(made.label == "made" and made ~= g)
    )"},
    {"FieldsAndPropertiesReadAndWrite", R"(
      g.speed = 2.5
      assert(g.speed == 2.5)
      g.label = "renamed"
      assert(g.label == "renamed")
      assert(g.id == 42)
      assert(errorOf(function() g.speed = "fast" end) ==
             "Test.Kit.Gadget.speed: bad argument #1: expected float, got string")
      assert(g.noSuchMember == nil)
      assert(errorOf(function() g.noSuchMember = 1 end) ==
             "Test.Kit.Gadget.noSuchMember is not a field or property")
    )"},
    {"ReadOnlyPropertyRefusesAssignment", R"(
      assert(errorOf(function() g.id = 5 end) == "Test.Kit.Gadget.id is read-only")
      assert(g.id == 42)
    )"},
    {"BaseMembersAreReachableFromDerivedObjects", R"(
      assert(g:BaseMethod() == 11)
      assert(g.baseValue == 7)
      g.baseValue = 9
      assert(g.baseValue == 9)
      assert(g:Who() == "gadget", "the derived member hides the base one")
      assert(Test.Kit.Widget.Who(g) == "widget", "the base member stays on the base table")
      assert(Test.Kit.Gadget.BaseMethod == Test.Kit.Widget.BaseMethod, "class tables link to their base")
      assert(g:GetInstanceID() > 0, "Engine.Object members reach all the way down")
    )"},
    {"StaticMembersLiveOnTheClassTable", R"(
      assert(Test.Kit.Gadget.Multiply(6, 7) == 42)
      Test.Kit.Gadget.counter = 3
      assert(Test.Kit.Gadget.counter == 3)
      assert(TopThing.Hello() == "top", "classes of the top module are globals")
    )"},
    {"SelfMustBeALiveObjectOfTheClass", R"(
      local Add = Test.Kit.Gadget.Add
      assert(Add(g, 1) == g:Add(1))
      for _, bad in ipairs({io.stdout, "text", 5, false}) do
        local err = errorOf(function() return Add(bad, 1) end)
        assert(err == "expected Gadget object, got nil", err)
      end
      local op = Test.Kit.Gadget.Describe
      assert(errorOf(function() return op(io.stdout, 1) end) == "expected Gadget object, got nil")
      assert(errorOf(function() return g:Describe(io.stdout) end) ==
             "invalid arguments to method: Test.Kit.Gadget.Describe", "foreign userdata are not objects")
      assert(errorOf(function() return Add(g, "1") end) == "invalid arguments to method: Test.Kit.Gadget.Add")
      assert(errorOf(function() return Add(g) end) == "invalid arguments to method: Test.Kit.Gadget.Add")
    )"},
    {"MembersReachedOutsideTheirClassStillCheckSelf", R"(
      local other = Engine.GameObject.New("other")
      local Add = g.Add
      assert(Add(g, 1) == 2 and g.BaseMethod(g) == 11)
      assert(errorOf(function() return Add(other, 1) end) == "expected Gadget object, got GameObject")
      assert(errorOf(function() return Add(io.stdout, 1) end) == "expected Gadget object, got nil")
      -- metamethods called by hand on an object of another class vouch for nothing
      local meta = getmetatable(g)
      local forged = meta.__index(other, "Add")
      assert(errorOf(function() return forged(other, 1) end) == "expected Gadget object, got GameObject")
      assert(errorOf(function() return meta.__index(other, "speed") end) == "expected Gadget object, got GameObject")
      assert(errorOf(function() meta.__newindex(other, "speed", 2) end) ==
             "Test.Kit.Gadget.speed: expected Gadget object, got GameObject")
      -- self destroyed while the arguments are evaluated
      local h = Test.Kit.Gadget.New("h")
      local function kill() Engine.Object.DestroyImmediate(h) return 1 end
      assert(errorOf(function() return h:Add(kill()) end) == "expected Gadget object, got a destroyed object")
      assert(errorOf(function() return g:Add(1, 2) end) == "invalid arguments to method: Test.Kit.Gadget.Add")
    )"},
    {"HostErrorsBecomeLuaErrorsWithTheHostMessage", R"(
      assert(errorOf(function() g:Fail() end) == "gadget jammed")
    )"},
    {"SameHostObjectIsTheSameUserdata", R"(
      local a = Test.Kit.Gadget.Make()
      assert(a:Describe(a) == "gadget")
      assert(Test.Kit.Gadget.Hold(a) == a and Test.Kit.Gadget.Hold(g) == g,
             "a Ref result of an object Lua holds is the userdata Lua has")
      g.label = "x"
      assert(tostring(g):find("Gadget", 1, true), tostring(g))
      assert(not IsNull(g) and IsNull(nil) and not IsNull(0))
    )"},
    {"EnumerationsHaveReadOnlyValuesAndConversions", R"(
      local Mode = Test.Kit.Mode
      assert(Mode.Run.value == 1 and Mode.Run.name == "Run" and tostring(Mode.Jump) == "Jump")
      assert(Mode.IntToEnum(1) == Mode.Run)
      assert(Mode.Push(2) == Mode.Jump and Mode.Push(Mode.Idle) == Mode.Idle)
      assert(Mode.CheckType(Mode.Run) and not Mode.CheckType(1) and not Mode.CheckType(Engine.Space.World))
      local odd = Mode.IntToEnum(99)
      assert(odd ~= nil and odd.value == 99)
      for _, name in ipairs({"Idle", "Run", "Jump"}) do assert(odd ~= Mode[name]) end
      assert(Mode.Idle < Mode.Jump)
      assert(errorOf(function() Mode.Run = 5 end):find("read-only", 1, true))
      g.mode = Mode.Jump
      assert(g.mode == Mode.Jump)
      g.mode = 1
      assert(g.mode == Mode.Run, "numbers convert to the enumeration")
      assert(errorOf(function() g.mode = Engine.Space.Self end):find("mode", 1, true))
    )"},
    {"CallbackTypesAreSubModulesOfTheirClass", R"(
      local cb = Test.Kit.Gadget.EventHandler
      assert(type(cb) == "table" and cb.name == "Test.Kit.Gadget.EventHandler")
      local f = function() end
      assert(cb.New(f) == f)
    )"},
    {"ValueTypesCrossAsTablesWithOperators", R"(
      local V3 = Engine.Vector3
      g.position = V3.New(1, 2, 3)
      local p = g.position
      assert(p.x == 1 and p.y == 2 and p.z == 3)
      assert(p + V3.one == V3.New(2, 3, 4))
      assert((p * 2).z == 6 and (2 * p).x == 2)
      assert(V3.Dot(V3.right, V3.up) == 0 and V3.Cross(V3.right, V3.up) == V3.forward)
      assert(math.abs(V3.New(3, 4, 0).magnitude - 5) < 1e-6)
      local q = Test.Kit.Gadget.Euler(10, 20, 30)
      local mine = Engine.Quaternion.Euler(10, 20, 30)
      assert(q == mine, tostring(q) .. " vs " .. tostring(mine))
      local r = Engine.Quaternion.AngleAxis(90, V3.up) * V3.forward
      assert(r == V3.right, tostring(r))
      assert(Engine.Rect.New(0, 0, 2, 2):Contains(Engine.Vector2.New(1, 1)))
      local b = Engine.Bounds.New(V3.zero, V3.New(2, 2, 2))
      b:Encapsulate(V3.New(3, 0, 0))
      assert(b.max.x == 3 and b.min.x == -1)
      assert(Engine.Color.New(1, 0, 0) == Engine.Color.red)
      assert(errorOf(function() g.position = {x = 1, y = 2, z = 3} end):find("position", 1, true),
             "plain tables are not vectors")
    )"},
};

// Holds no members: the state is created inside the test body, so no Lua global set by one case
// can reach the next through the fixture.
class LuaBinding : public ::testing::TestWithParam<BindingCase> {};

TEST_P(LuaBinding, Case) {
  auto state = MakeState();
  EXPECT_TRUE(RunLua(*state, std::string(kPrelude) + GetParam().code));
  // The snippets raise and catch many errors on purpose, so an empty stack here also shows that
  // the failing paths leave no values behind.
  EXPECT_EQ(state->top(), 0);
}

// The lambda replaces gtest's default numbering with the case name, giving for example
// Cases/LuaBinding.Case/OverloadByCount, which can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, LuaBinding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LuaObjects, DeadObjectsRefuseMemberAccessAndPushAsNil) {
  auto state = MakeState();
  // This Ref keeps the C++ memory valid past DestroyImmediate. The test is therefore about an
  // object that is destroyed but still allocated, and IsAlive can be asked about it safely
  // afterwards.
  Ref<Gadget> gadget = MakeRef<Gadget>("doomed");
  // The push has to come before the destruction: held must be a userdata made while the object was
  // alive, since a push made later gives nil.
  state->Push(Value(gadget.get()));
  lua_setglobal(state->L(), "held");
  Object::DestroyImmediate(gadget.get());
  ASSERT_FALSE(gadget->IsAlive());
  // Reading, writing and looking up a method on held all stop at the index step, so they share the
  // wording Lua code would see for a nil value. Calling Widget.Who from the class table skips that
  // step, and the self check answers instead, with a different message.
  EXPECT_TRUE(RunLua(*state, R"(
    local ok, err = pcall(function() return held.speed end)
    assert(not ok and err == "attempt to index speed on a nil value", err)
    ok, err = pcall(function() held.speed = 3 end)
    assert(not ok and err == "attempt to index speed on a nil value", err)
    ok, err = pcall(function() held:Who() end)
    assert(not ok and err == "attempt to index Who on a nil value", err)
    ok, err = pcall(function() return held.Who end)
    assert(not ok and err == "attempt to index Who on a nil value", "reading a method is member access too")
    ok, err = pcall(Test.Kit.Widget.Who, held)
    assert(not ok and err == "expected Widget object, got a destroyed object", err)
    assert(IsNull(held))
    assert(tostring(held) == "null")
  )"));
  // Lua still has the old userdata in held at this point, yet a new push must give nil and not
  // hand that userdata out again.
  state->Push(Value(gadget.get()));
  EXPECT_TRUE(lua_isnil(state->L(), -1)) << "a dead object pushes as nil";
  // Removes the nil that the push left, so the stack is level again.
  lua_pop(state->L(), 1);
}

TEST(LuaObjects, LuaKeepsHostObjectsAliveUntilCollected) {
  auto state = MakeState();
  Ref<Gadget> gadget = MakeRef<Gadget>();
  // The later checks compare with this count instead of a fixed number, so they measure just what
  // Lua adds and gives back.
  const int before = gadget->RefCount();
  state->Push(Value(gadget.get()));
  lua_setglobal(state->L(), "kept");
  // The userdata owns exactly one reference. lua_setglobal moves the value off the stack into the
  // global, which adds no further one.
  EXPECT_EQ(gadget->RefCount(), before + 1);
  // Clearing the global only makes the userdata unreachable; the reference is given back when the
  // collector finalizes it, hence the full collection before the count is read again.
  ASSERT_TRUE(RunLua(*state, "kept = nil"));
  state->FullGC();
  EXPECT_EQ(gadget->RefCount(), before);
}

TEST(LuaObjects, BoundCallsAndMemberAccessAllocateNothing) {
  auto state = MakeState();
  Ref<Gadget> gadget = MakeRef<Gadget>();
  state->Push(Value(gadget.get()));
  lua_setglobal(state->L(), "g");
  // The loop mixes the different routes through the binding: own and inherited methods, fields,
  // properties, an enumeration, a static call and overload selection by number and by object. The
  // class tables are looked up once, outside the loop, so the loop itself measures member use.
  ASSERT_TRUE(RunLua(*state, R"(
    function Calls(n)
      local Mode, Gadget, Widget = Test.Kit.Mode, Test.Kit.Gadget, Test.Kit.Widget
      for i = 1, n do
        g:Add(i); g.speed = i; local s = g.speed; g.mode = Mode.Run; local m = g.mode
        g:BaseMethod(); local b = g.baseValue; local w = g:Who(); Widget.Who(g)
        Gadget.Multiply(i, 2); g:Describe(2.5); g:Describe(g)
      end
    end
  )"));
  const LuaFunctionRef calls = state->GetFunction("Calls");
  // Each call runs the loop 200 times, so even an allocation made on just some passes would show
  // in the total.
  const Value n[] = {Value(200)};
  // Warming up with the same function and the same argument means the measured call takes the same
  // paths, leaving only allocations that recur.
  ASSERT_TRUE(calls.PCall(n));  // the first calls fill the per-type caches
  // Declared outside the block so the value outlives the counter and is compared after counting
  // has ended.
  long allocations = 0;
  {
    test::AllocationCounter counter;
    const bool ok = calls.PCall(n);
    // The count is read before ASSERT_TRUE, so anything gtest allocates for the assertion stays
    // out of it.
    allocations = counter.allocations();
    ASSERT_TRUE(ok);
  }
  EXPECT_EQ(allocations, 0);
}

TEST(LuaCallbacks, LuaFunctionsAreWrappedCalledInOrderAndReleased) {
  auto state = MakeState();
  Ref<Gadget> gadget = MakeRef<Gadget>();
  state->Push(Value(gadget.get()));
  lua_setglobal(state->L(), "g");
  // The table watch holds its values weakly, so it can observe a function without keeping it
  // alive. Once this chunk ends, its local handler is gone and g.onEvent is what keeps the
  // function; an entry turning nil after a collection then proves that the C++ side let go.
  ASSERT_TRUE(RunLua(*state, R"(
    seen = {}
    watch = setmetatable({}, {__mode = "v"})
    local handler = function(n, text) seen[#seen + 1] = n .. ":" .. text end
    watch[1] = handler
    g.onEvent = handler
    assert(g.onEvent == handler, "reading the field gives the function back")
  )"));
  ASSERT_TRUE(gadget->onEvent.isScript());
  // Fired from C++ here and from Lua in the next script, the same handler must run both times, in
  // order: seen becomes "3:three", then "4:four".
  gadget->Fire(3, "three");
  EXPECT_TRUE(RunLua(*state, R"(
    g:Fire(4, "four")
    assert(#seen == 2 and seen[1] == "3:three" and seen[2] == "4:four", table.concat(seen, ","))
  )"));

  // Replacing releases the old function; clearing releases the new one.
  EXPECT_TRUE(RunLua(*state, R"(
    do
      local second = function() end
      watch[2] = second
      g.onEvent = second
    end
    collectgarbage("collect")
    assert(watch[1] == nil, "the replaced function was released")
    assert(watch[2] ~= nil)
    g.onEvent = nil
    collectgarbage("collect")
    assert(watch[2] == nil, "the cleared function was released")
  )"));
  // Assigning nil in Lua must leave the C++ field truly empty, not holding a wrapper around nil,
  // so that host code testing the callback sees false.
  EXPECT_FALSE(static_cast<bool>(gadget->onEvent));
}

TEST(LuaCallbacks, ErrorsInsideCallbacksAreLoggedAndTheHostContinues) {
  auto state = MakeState();
  Ref<Gadget> gadget = MakeRef<Gadget>();
  state->Push(Value(gadget.get()));
  lua_setglobal(state->L(), "g");
  ASSERT_TRUE(RunLua(*state, "g.onEvent = function() error('handler broke') end"));
  // Created after the script has installed the handler, so the capture covers the firing and not
  // the setup.
  Debug::Capture capture;
  // The handler raises an error, and control must still return here: if the error escaped from
  // Fire, the checks below would not be reached.
  gadget->Fire(1, "x");
  EXPECT_TRUE(capture.Contains("handler broke", LogType::Error));
  // A traceback has to be taken while the failing Lua frames still exist, so finding one shows
  // that it was collected at the error and not after unwinding.
  EXPECT_TRUE(capture.Contains("stack traceback", LogType::Error));
  EXPECT_EQ(state->top(), 0);
}

TEST(LuaCallbacks, AHostHeldCallbackOutlivingItsStateDoesNothing) {
  // Declared before the inner block so that the gadget, with the Lua function in its onEvent,
  // outlives the state that function belongs to.
  Ref<Gadget> gadget = MakeRef<Gadget>();
  {
    auto state = MakeState();
    state->Push(Value(gadget.get()));
    lua_setglobal(state->L(), "g");
    ASSERT_TRUE(RunLua(*state, "g.onEvent = function() end"));
  }
  Debug::Capture capture;
  // The callback must notice that its state is gone and report false, without calling into Lua.
  EXPECT_FALSE(gadget->onEvent.TryInvoke(nullptr, 1, "late")) << "the closed state must not be touched";
  // Clearing explicitly makes the release of the function run after the state has closed as well,
  // as a separate step from the refused call above.
  gadget->onEvent.Clear();
}

}  // namespace
}  // namespace engine::luatest
