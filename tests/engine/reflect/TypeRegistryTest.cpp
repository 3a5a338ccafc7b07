/*
 * Exercises a private registry from registration to use: finding classes and enumerations,
 * choosing overloads, constructing objects, accessing fields and wrapping callbacks. The fixture
 * registers the sample types, seals the registry and keeps the reported problems for one test to
 * check. Arguments and results travel as Values through a reader and a writer, so a call that
 * fails leaves its message in the writer. Exact error texts are compared in many places, so
 * rewording a message in the registry means changing these tests too.
 */
#include <gtest/gtest.h>

#include "RegistryFixtures.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace reflect_test {
namespace {

class TypeRegistryTest : public ::testing::Test {
 protected:
  // Sealing comes after all registrations and before any lookup, because it links types to each
  // other, such as a field's enum type to its descriptor.
  TypeRegistryTest() {
    RegisterTestTypes(registry);
    problems = registry.Seal();
    gadgetClass = registry.FindClass("Test.Kit.Gadget");
  }

  // Calls a method through overload resolution, as the binding does.
  ValueResultWriter Call(Object* self, std::string_view method, std::vector<Value> args) {
    ValueArgReader in(args);
    ValueResultWriter out;
    // The class is looked up from the object's own type id, so self must not be null, even for a
    // static method.
    const MethodInfo* m = registry.FindClassFor(self->GetTypeId())->FindMethod(method);
    EXPECT_NE(m, nullptr) << method;
    // With an unknown method the expectation above has already failed, and the caller gets an
    // empty writer instead of a crash.
    if (m != nullptr) m->Call(self, in, out);
    return out;
  }

  TypeRegistry registry;
  std::vector<std::string> problems;
  const ClassInfo* gadgetClass = nullptr;
};

TEST_F(TypeRegistryTest, ClassesAreFoundByIdFullNameAndUniqueShortName) {
  ASSERT_NE(gadgetClass, nullptr);
  // The message is only evaluated when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(registry.FindClass(Gadget::StaticTypeId()), gadgetClass);
  EXPECT_EQ(registry.FindClass("Gadget"), gadgetClass);
  EXPECT_EQ(gadgetClass->fullName(), "Test.Kit.Gadget");
  EXPECT_EQ(registry.FindClass("Stranger")->fullName(), "Stranger");  // top module
  const ClassInfo* sub = registry.FindClass("SubGadget");
  EXPECT_EQ(sub->base(), gadgetClass);
  // Members of the base are reachable through the derived class.
  EXPECT_NE(sub->FindField("level"), nullptr);
  // The own-field lookup leaves out inherited members, unlike the FindField call just before it.
  EXPECT_EQ(sub->FindOwnField("level"), nullptr);
  // Serialised fields: base first, declaration order; callbacks and accessors without setters excluded.
  std::vector<std::string> names;
  for (const FieldInfo* f : sub->SerializedFields()) names.push_back(f->name());
  // The first six names come from Gadget and extra from SubGadget. The fields onChange, serial,
  // title and secret are missing because they were not registered as serialised.
  EXPECT_EQ(names, (std::vector<std::string>{"level", "speed", "label", "compare", "numbers", "peer", "extra"}));
  // Modules are listed in the order they were first used, and the empty name is the top module
  // Stranger belongs to.
  EXPECT_EQ(registry.modules(), (std::vector<std::string>{"Level.PropSelect", "Test.Kit", ""}));
}

TEST_F(TypeRegistryTest, OverloadChoiceByCountAndKindFirstMatchInDeclarationOrder) {
  Ref<Gadget> gadget = MakeRef<Gadget>();
  Ref<SubGadget> sub = MakeRef<SubGadget>();
  Ref<Stranger> stranger = MakeRef<Stranger>();
  Ref<Gadget> dead = MakeRef<Gadget>();
  // An enum Value carries such a key beside its number, which lets a parameter tell one
  // enumeration from another.
  const void* comparerKey = TypeKeyOf<Comparer>();
  const void* directionKey = TypeKeyOf<Direction>();
  struct Case {
    const char* method;
    std::vector<Value> args;
    const char* chosen;  // nullptr: no overload matches
  };
  // The value 1 << 40 is 1099511627776, beyond the 32-bit limit of 2147483647, so the int overload
  // refuses it and double is next. A lone bool fits none of the one-argument overloads, and
  // swapping the pair for bool,string matches nothing either.
  const std::vector<Case> cases = {
      {"Pick", {3}, "int"},
      {"Pick", {3.0}, "int"},  // an integral double reads as int
      {"Pick", {2.5}, "double"},
      {"Pick", {std::int64_t{1} << 40}, "double"},  // out of int range
      {"Pick", {"x"}, "string"},
      {"Pick", {gadget}, "gadget"},
      {"Pick", {sub}, "gadget"},  // derived class accepted
      {"Pick", {stranger}, "stranger"},
      {"Pick", {Value()}, "gadget"},  // nil takes the first object parameter
      {"Pick", {Value::Enum(comparerKey, 2)}, "int"},  // enums read as numbers too
      {"Pick", {1.0, 2}, "double,double"},
      {"Pick", {true, "s"}, "bool,string"},
      {"Pick", {"s", true}, nullptr},
      {"Pick", {true}, nullptr},
      {"Pick", {}, nullptr},
      {"Pick", {1, 2, 3}, nullptr},
      {"Weigh", {3}, "float"},
      {"Weigh", {3.5}, "float"},
      {"Turn", {Value::Enum(directionKey, 5)}, nullptr},  // result checked below
  };
  for (const Case& c : cases) {
    ValueResultWriter out = Call(gadget.get(), c.method, c.args);
    // The label prints the arguments too, since many rows share the same method name.
    std::string label = std::string(c.method) + " with " + Value(Value::List(c.args)).ToString();
    if (c.chosen == nullptr) {
      // Turn returns an enum value, not the name of an overload, so the comparison below does not
      // suit it.
      if (std::string_view(c.method) == "Turn") continue;
      EXPECT_TRUE(out.failed()) << label;
      EXPECT_EQ(out.error(), "invalid arguments to method: Test.Kit.Gadget." + std::string(c.method)) << label;
    } else {
      EXPECT_FALSE(out.failed()) << label << ": " << out.error();
      EXPECT_EQ(out.first(), Value(c.chosen)) << label;
    }
  }
  // An enum parameter takes its own enumeration and plain numbers, not another enumeration.
  EXPECT_EQ(Call(gadget.get(), "Turn", {Value::Enum(directionKey, 5)}).first(), Value::Enum(directionKey, 5));
  // A plain 2 is accepted and comes back as an enum value, because the result takes the declared
  // return type.
  EXPECT_EQ(Call(gadget.get(), "Turn", {2}).first(), Value::Enum(directionKey, 2));
  // The number 2 is valid in Direction too, so the refusal rests on the key alone.
  EXPECT_TRUE(Call(gadget.get(), "Turn", {Value::Enum(comparerKey, 2)}).failed());
}

TEST_F(TypeRegistryTest, ConstructorsResolveOverloadsAndReportCtorText) {
  const MethodInfo* ctor = gadgetClass->constructor();
  ASSERT_NE(ctor, nullptr);
  struct Case {
    std::vector<Value> args;
    int level;
    const char* label;
  };
  // The rows match the three registered constructors by argument count: none, a level, then a
  // label with a level.
  for (const Case& c : std::vector<Case>{{{}, 0, ""}, {{9}, 9, ""}, {{"tag", 4}, 4, "tag"}}) {
    ValueArgReader in(c.args);
    ValueResultWriter out;
    // A constructor has no object to act on yet, so self is null here without causing an error.
    ASSERT_TRUE(ctor->Call(nullptr, in, out)) << out.error();
    Gadget* made = out.first().AsObject()->As<Gadget>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->level, c.level);
    EXPECT_EQ(made->label, c.label);
    EXPECT_EQ(made->RefCount(), 1);  // only the result holds it
  }
  // A single bool fits neither the int constructor nor the one that needs two arguments.
  std::vector<Value> bad = {true};
  ValueArgReader in(bad);
  ValueResultWriter out;
  EXPECT_FALSE(ctor->Call(nullptr, in, out));
  EXPECT_EQ(out.error(), "invalid arguments to ctor method: Test.Kit.Gadget.New");
  EXPECT_EQ(registry.FindClass("Stranger")->constructor(), nullptr);  // scripts may not construct
  EXPECT_TRUE(registry.FindClass("Stranger")->canCreate());           // the host still can
}

TEST_F(TypeRegistryTest, FieldsAndPropertiesGetAndSet) {
  Ref<Gadget> gadget = MakeRef<Gadget>();
  Ref<Gadget> other = MakeRef<Gadget>();
  struct Case {
    const char* field;
    Value value;
  };
  // The speed 0.25 is exact in binary, so it compares equal after passing through a float field. A
  // value such as 0.1 could differ if widened to double.
  const std::vector<Case> cases = {
      {"level", 12},
      {"speed", 0.25f},
      {"label", "hello"},
      {"compare", Value::Enum(TypeKeyOf<Comparer>(), 3)},
      {"numbers", Value::List{1, 2, 3}},
      {"peer", other},
      {"title", "Sir"},
  };
  for (const Case& c : cases) {
    const FieldInfo* f = gadgetClass->FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    std::string error;
    ASSERT_TRUE(f->SetValue(gadget.get(), c.value, &error)) << c.field << ": " << error;
    Value back;
    ASSERT_TRUE(f->GetValue(gadget.get(), back, &error)) << c.field << ": " << error;
    // Comparing whole Values checks the kind as well as the content, so an enum must not come back
    // as a plain number.
    EXPECT_EQ(back, c.value) << c.field << " read back " << back.ToString();
  }
  EXPECT_EQ(gadget->compare, Comparer::Gequal);
  EXPECT_EQ(gadget->peer.get(), other.get());

  std::string error;
  EXPECT_FALSE(gadgetClass->FindField("level")->SetValue(gadget.get(), "twelve", &error));
  EXPECT_EQ(error, "bad argument #1: expected int, got string");
  // Stranger is an Object but not a Gadget, so the reference is refused by class and the peer set
  // in the loop stays.
  EXPECT_FALSE(gadgetClass->FindField("peer")->SetValue(gadget.get(), MakeRef<Stranger>(), &error));
  EXPECT_EQ(gadget->peer.get(), other.get());  // unchanged
}

TEST_F(TypeRegistryTest, ReadOnlyPropertyRefusesSetAndWriteOnlyRefusesGet) {
  Ref<Gadget> gadget = MakeRef<Gadget>();
  const FieldInfo* serial = gadgetClass->FindField("serial");
  ASSERT_TRUE(serial->isReadOnly());
  std::string error;
  EXPECT_FALSE(serial->SetValue(gadget.get(), 8, &error));
  EXPECT_EQ(error, "Test.Kit.Gadget.serial is read-only");
  Value v;
  // The error argument may be left out, as here.
  ASSERT_TRUE(serial->GetValue(gadget.get(), v));
  EXPECT_EQ(v, Value(7));

  const FieldInfo* secret = gadgetClass->FindField("secret");
  ASSERT_TRUE(secret->isWriteOnly());
  EXPECT_TRUE(secret->SetValue(gadget.get(), 5));
  // The class has a public member of the same name, but the registry reaches it through setSecret
  // only.
  EXPECT_EQ(gadget->secret, 5);
  EXPECT_FALSE(secret->GetValue(gadget.get(), v, &error));
  EXPECT_EQ(error, "Test.Kit.Gadget.secret is write-only");
}

TEST_F(TypeRegistryTest, CallsCheckSelfAndTurnHostExceptionsIntoErrors) {
  Ref<Gadget> gadget = MakeRef<Gadget>();
  Ref<Stranger> stranger = MakeRef<Stranger>();
  const MethodInfo* describe = gadgetClass->FindMethod("Describe");
  std::vector<Value> none;
  ValueArgReader in(none);
  ValueResultWriter out;
  // Calling through the MethodInfo directly allows a self of the wrong class, which the Call
  // helper would have looked up under its own class instead.
  EXPECT_FALSE(describe->Call(stranger.get(), in, out));
  EXPECT_EQ(out.error(), "expected Gadget object, got Stranger");
  // The writer is reused, so it is cleared to make sure the next message belongs to the next call.
  out.Clear();
  EXPECT_FALSE(describe->Call(nullptr, in, out));
  EXPECT_EQ(out.error(), "expected Gadget object, got nil");

  // The exception thrown inside Fail arrives as an ordinary failed result carrying its what()
  // text.
  ValueResultWriter failed = Call(gadget.get(), "Fail", {});
  EXPECT_TRUE(failed.failed());
  EXPECT_EQ(failed.error(), "gadget jammed");

  EXPECT_EQ(Call(gadget.get(), "Add", {2, 3}).first(), Value(5));
  EXPECT_EQ(Call(gadget.get(), "Count", {}).first(), Value(42));  // static
}

TEST_F(TypeRegistryTest, EnumerationsLookUpNamesAndValues) {
  // An enumeration registered on a class is found under that class's full name.
  const EnumInfo* dir = registry.FindEnum("Test.Kit.Gadget.Direction");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->owner(), gadgetClass);
  EXPECT_EQ(registry.FindEnumByKey(TypeKeyOf<Direction>()), dir);
  struct Case {
    const char* name;
    std::int32_t value;
  };
  for (const Case& c : std::vector<Case>{{"BaseField", 0}, {"No_Move", 0}, {"Right_Move", 1}, {"Right_Rotate", -1}, {"OutField", 100}}) {
    // The start value is no member of the enumeration, so a lookup that reports success without
    // writing v would be caught.
    std::int32_t v = 12345;
    EXPECT_TRUE(dir->FindValue(c.name, v)) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  std::int32_t v;
  EXPECT_FALSE(dir->FindValue("Up", v));
  // The value 1 is declared as Right and then Right_Move, and the earlier one is returned.
  EXPECT_EQ(dir->NameOf(1), "Right");  // first declared name of a shared value
  EXPECT_EQ(dir->NameOf(0), "BaseField");
  // An integer outside the enumeration equals no named value.
  for (std::int32_t outside : {3, 99, -2, 1001}) {
    EXPECT_FALSE(dir->IsDefined(outside)) << outside;
    for (const EnumInfo::Entry& e : dir->entries()) EXPECT_NE(e.value, outside);
  }
  // A field's enum type is linked to its descriptor once sealed.
  EXPECT_EQ(gadgetClass->FindField("compare")->type().enumInfo, registry.FindEnum("Level.PropSelect.Comparer"));
}

TEST_F(TypeRegistryTest, CallbackFieldWrapsScriptCallableAndReplaceReleasesOld) {
  Ref<Gadget> gadget = MakeRef<Gadget>();
  const FieldInfo* onChange = gadgetClass->FindField("onChange");
  ASSERT_EQ(onChange->type().kind, ValueKind::Callback);
  // The field and the class share one descriptor, so the field's signature is found under the
  // registered name ChangeFunc.
  EXPECT_EQ(onChange->type().callback, gadgetClass->callbackTypes().front().get());
  EXPECT_EQ(onChange->type().callback->FullName(), "Test.Kit.Gadget.ChangeFunc");

  // Declared before both callables because their destructors write to it.
  int destroyed = 0;
  {
    // The inner scope drops the test's own reference, leaving the field as the only owner.
    Ref<RecordingCallable> first(new RecordingCallable(Value(10), &destroyed));
    ASSERT_TRUE(onChange->SetValue(gadget.get(), Value::Callback(first)));
  }
  EXPECT_EQ(destroyed, 0);  // the field keeps it alive
  EXPECT_EQ(gadget->onChange(4, "four"), 10);
  // This is a borrowed pointer: it becomes invalid once the field is given another callable
  // further down.
  auto* held = static_cast<RecordingCallable*>(gadget->onChange.script());
  ASSERT_EQ(held->calls.size(), 1u);
  // The host call's int and string reach the script side as two Values in the same order.
  EXPECT_EQ(held->calls[0], (std::vector<Value>{4, "four"}));

  Ref<RecordingCallable> second(new RecordingCallable(Value(20), &destroyed));
  ASSERT_TRUE(onChange->SetValue(gadget.get(), Value::Callback(second)));
  // Only the first callable is gone; the second is held by both the test and the field.
  EXPECT_EQ(destroyed, 1);  // replacing released the old script function
  EXPECT_EQ(gadget->onChange(1, "x"), 20);

  second->fail = true;  // a failing script call yields the default result
  // The answer is still 20, so a result of 0 shows that the failed call's answer was not used.
  EXPECT_EQ(gadget->onChange(1, "x"), 0);

  ASSERT_TRUE(onChange->SetValue(gadget.get(), Value()));  // nil clears
  EXPECT_FALSE(gadget->onChange);
  // Clearing the field gave up its reference, which leaves just the local one.
  EXPECT_EQ(second->RefCount(), 1);

  // Host callables need no script side; the field reads back as nil.
  gadget->onChange = [](int a, std::string_view s) { return a + static_cast<int>(s.size()); };
  // The lambda adds the length of the text to the number: 2 + 3 = 5.
  EXPECT_EQ(gadget->onChange(2, "abc"), 5);
  Value read;
  ASSERT_TRUE(onChange->GetValue(gadget.get(), read));
  EXPECT_EQ(read, Value::Callback(nullptr));
}

TEST_F(TypeRegistryTest, CallbackResultOfWrongKindFailsTryInvoke) {
  // The callable itself succeeds; the failure comes from converting its string answer to the int
  // the signature promises.
  Callback<int()> cb(Ref<ScriptCallable>(new RecordingCallable(Value("not a number"))));
  int result = -1;
  EXPECT_FALSE(cb.TryInvoke(&result));
  // The output keeps its earlier value on failure, so callers can preset a fallback.
  EXPECT_EQ(result, -1);
  Callback<void()> empty;
  // An empty callback reports failure rather than throwing, and a void signature has no result to
  // store, so null is passed.
  EXPECT_FALSE(empty.TryInvoke(nullptr));
}

}  // namespace
}  // namespace reflect_test
