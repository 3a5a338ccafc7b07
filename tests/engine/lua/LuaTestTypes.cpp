/*
 * Supplies the types and helpers that the Lua tests share. RegisterTestTypes describes a small set
 * of classes under Test.Kit to the global type registry and seals it, once per process. MakeState
 * makes sure that has happened, binds the registry to a new state and starts it, and RunLua runs a
 * script there and turns its logged errors into a test result. Two functions are registered raw,
 * reading and writing a map directly so that tests can measure the conversion alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/lua/LuaTestTypes.h"

#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::luatest {
namespace {

const ValueType kStringToInt = ValueType::MapOf(ValueKind::String, ValueType::Of(ValueKind::Int32));

// Reads a map entry by entry without building a container: the reader's own cost.
bool SumEntries(Object*, ArgReader& in, ResultWriter& out) {
  std::int32_t total = 0;
  // The callback receives the keys and the values as two readers in which the same index names one
  // entry. Because total lives outside it, the sum comes out right whether the entries arrive in
  // one batch or several.
  const bool ok = in.ReadMap(0, kStringToInt, [&total](ArgReader& keys, ArgReader& values) {
    for (int i = 0; i < keys.Count(); ++i) {
      std::string_view key;
      std::int32_t value = 0;
      // A key or value of the wrong type ends the reading, makes ReadMap fail and leads to the
      // error below, so no partial sum is written.
      if (!keys.ReadString(i, key) || !values.ReadInt32(i, value)) return false;
      // The key length is added so that the result depends on the keys as well: a = 1 and bb = 2
      // give 2 + 4 = 6.
      total += value + static_cast<std::int32_t>(key.size());
    }
    return true;
  });
  if (!ok) {
    out.Error("not a map of string to int");
    return false;
  }
  out.WriteInt32(total);
  return true;
}

// Writes {a = 1, bb = 2} without a container.
bool TwoEntries(Object*, ArgReader&, ResultWriter& out) {
  // The count of 2 is announced first and has to match the pairs written by the callback, each as
  // a key followed by its value.
  out.WriteMap(kStringToInt, 2, [](ResultWriter& entries) {
    entries.WriteString("a");
    entries.WriteInt32(1);
    entries.WriteString("bb");
    entries.WriteInt32(2);
  });
  return true;
}

}  // namespace

void RegisterTestTypes() {
  // The static initialiser runs on the first call only, so later calls neither register the types
  // twice nor touch the sealed registry.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    TypeRegistry& r = TypeRegistry::Global();
    r.Enum<Mode>("Test.Kit", "Mode", {{"Idle", 0}, {"Run", 1}, {"Jump", 2}});
    r.Class<Widget>("Test.Kit", "Widget")
        .Field<&Widget::baseValue>("baseValue")
        .Method<&Widget::BaseMethod>("BaseMethod")
        .Method<&Widget::Who>("Who");
    // The Describe overloads each return the name of the parameter type they take, so a script can
    // tell which one its arguments selected. The two constructors count in Gadget::made, while
    // Make calls MakeRef without adding to it here.
    r.Class<Gadget>("Test.Kit", "Gadget")
        .ConstructorFn<[]() { ++Gadget::made; return MakeRef<Gadget>(); }>()
        .ConstructorFn<[](std::string_view label) { ++Gadget::made; return MakeRef<Gadget>(label); }>()
        .Field<&Gadget::label>("label")
        .Field<&Gadget::speed>("speed")
        .Field<&Gadget::mode>("mode")
        .Field<&Gadget::position>("position")
        .Field<&Gadget::onEvent>("onEvent")
        .Field<&Gadget::counter>("counter")
        .Property<&Gadget::id>("id")
        .Method<&Gadget::Who>("Who")
        .Method<&Gadget::Fire>("Fire")
        .Method<&Gadget::Fail>("Fail")
        .Method<[](Gadget&, int) { return std::string("int"); }>("Describe")
        .Method<[](Gadget&, double) { return std::string("double"); }>("Describe")
        .Method<[](Gadget&, std::string_view) { return std::string("string"); }>("Describe")
        .Method<[](Gadget&, int, int) { return std::string("two ints"); }>("Describe")
        .Method<[](Gadget&, Gadget*) { return std::string("gadget"); }>("Describe")
        .Method<[](Gadget&, const Vector2&) { return std::string("vector2"); }>("Describe")
        .Method<[](Gadget&, const Vector3&) { return std::string("vector3"); }>("Describe")
        .Method<&Gadget::Add>("Add")
        .Static<[]() { return MakeRef<Gadget>("made"); }>("Make")
        .Static<[](Gadget* g) { return Ref<Gadget>(g); }>("Hold")
        .Static<[](int a, int b) { return a * b; }>("Multiply")
        .Static<[](float x, float y, float z) { return Quaternion::Euler(x, y, z); }>("Euler")
        .CallbackType<void(int, std::string_view)>("EventHandler");
    r.Class<Ledger>("Test.Kit", "Ledger")
        .Constructor<>()
        .Field<&Ledger::counts>("counts")
        .Field<&Ledger::scripts>("scripts")
        .Field<&Ledger::slots>("slots")
        .Field<&Ledger::rows>("rows")
        .Field<&Ledger::maybe>("maybe")
        .Method<[](const Ledger&, const std::map<std::string, int>& m) {
          int total = 0;
          for (const auto& [key, value] : m) total += value;
          return total;
        }>("Total")
        .Static<[](const std::map<std::string, std::string>& m) { return m; }>("Echo")
        .Static<[](int where) {
          // A map Value whose key a table cannot hold, alone or nested in a list after good entries.
          const Value bad = Value::Map{{"fine", 1}, {where == 2 ? Value(std::nan("")) : Value(), 2}};
          // With where at 0 the bad map is returned alone and its key is nil. At 1 the same map
          // sits in a list after a good one, and at 2 it sits there with NaN as the key.
          return where == 0 ? bad : Value(Value::List{Value::Map{{"first", 1}}, bad, 3});
        }>("BadKey")
        .Raw("SumEntries", &SumEntries, {{kStringToInt, "entries"}}, ValueType::Of(ValueKind::Int32), true)
        .Raw("TwoEntries", &TwoEntries, {}, kStringToInt, true);
    r.Class<ManualOperation>("Test.Kit", "ManualOperation").Method<&ManualOperation::Finish>("Finish");
    struct Top {};
    r.StaticClass<Top>("", "TopThing").Static<[]() { return std::string("top"); }>("Hello");
    // Each problem found while sealing is reported as a non-fatal failure, so all of them are
    // listed. They count against whichever test first needed the types.
    for (const std::string& problem : r.Seal()) ADD_FAILURE() << problem;
    return true;
  }();
  (void)once;
}

// The caller owns the state. Types are registered before Bind, which hands the registry to the
// state, and Start comes last.
std::unique_ptr<LuaState> MakeState() {
  RegisterTestTypes();
  auto state = std::make_unique<LuaState>();
  state->Bind(TypeRegistry::Global());
  state->Start();
  return state;
}

::testing::AssertionResult RunLua(LuaState& state, std::string_view code) {
  // DoString logs script errors and only returns false, so the log is captured here to put the Lua
  // message into the failure text.
  Debug::Capture capture;
  // Lua shows a chunk name that begins with an equals sign as it stands, so messages start with
  // "test:" and not with a piece of the script.
  if (state.DoString(code, "=test")) return ::testing::AssertionSuccess();
  std::string log;
  for (const Debug::Line& line : capture.lines()) log += line.message + "\n";
  return ::testing::AssertionFailure() << log;
}

}  // namespace engine::luatest
