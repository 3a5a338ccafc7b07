// Maps in the registry: std::map and std::unordered_map fields and
// parameters through Values, calls by name, container shapes and documents.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/DocumentContext.h"
#include "engine/reflect/JsonFieldReader.h"
#include "engine/reflect/JsonPath.h"
#include "engine/reflect/MethodCalls.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueArgReader.h"
#include "engine/reflect/ValueResultWriter.h"

namespace reflect_map_test {
namespace {

using namespace engine;

// Each map field covers another mix of key and value: plain numbers, bytes, object references,
// nested lists, and a map behind a pointer that may be null.
class Shelf : public Object {
  ENGINE_OBJECT(Shelf, Object)

 public:
  Shelf() = default;
  std::map<std::string, int> counts;
  std::unordered_map<std::string, std::vector<std::uint8_t>> blobs;
  std::map<std::int64_t, Ref<Shelf>> neighbours;
  std::map<std::string, std::vector<int>> rows;
  // A null pointer reads back as nil, which an empty map does not.
  std::shared_ptr<std::map<std::string, int>> maybe;
  // Starts at -1 so that an untouched shelf differs from one that tallied an empty map and got 0.
  int tallied = -1;
};

// A free function registered as a method: the first parameter receives the object, the rest are
// arguments. The sum is stored as well as returned, so a call whose result is not handed back can
// still be checked.
int Tally(Shelf& s, const std::map<std::string, int>& m) {
  s.tallied = 0;
  for (const auto& [key, value] : m) s.tallied += value;
  return s.tallied;
}

// Every test gets its own registry, apart from the global one, so the types registered here do not
// reach other tests.
class MapConverterTest : public ::testing::Test {
 protected:
  MapConverterTest() {
    registry.Class<Shelf>("Test.Maps", "Shelf")
        .Field<&Shelf::counts>("counts", {.serialized = true})
        .Field<&Shelf::blobs>("blobs")
        .Field<&Shelf::neighbours>("neighbours", {.serialized = true})
        .Field<&Shelf::rows>("rows", {.serialized = true})
        .Field<&Shelf::maybe>("maybe")
        .Method<&Tally>("Tally")
        .Method<[](Shelf&, const std::unordered_map<int, std::string>& m) { return m; }>("Echo");
    // Problems are kept and not asserted here, because gtest's fatal assertions cannot be used in
    // a constructor.
    problems = registry.Seal();
    shelf = MakeRef<Shelf>();
    other = MakeRef<Shelf>();
  }

  const FieldInfo& Field(std::string_view name) const {
    const FieldInfo* f = registry.FindClass("Test.Maps.Shelf")->FindField(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
  }
  Value Read(std::string_view name) const {
    Value out;
    std::string error;
    EXPECT_TRUE(Field(name).GetValue(shelf.get(), out, &error)) << error;
    return out;
  }

  // Declared first and so destroyed last, after both shelves have been released.
  TypeRegistry registry;
  std::vector<std::string> problems;
  Ref<Shelf> shelf;
  Ref<Shelf> other;
};

// The cases share one shelf and run in order. Each write replaces the whole map, so the checks
// after the loop see the last case for each field.
TEST_F(MapConverterTest, FieldsRoundTripEveryKeyAndValueKind) {
  ASSERT_TRUE(problems.empty()) << problems.front();
  // A null object reference, which is a different value from the nil that Value() makes.
  const Value kNull(static_cast<Object*>(nullptr));
  struct Case {
    const char* field;
    Value given;
    Value readBack;  // nil: the same as given
  };
  // The key 1 << 40 does not fit in 32 bits, so it shows that long keys keep their full width. A
  // list given to a map with integer keys uses positions from one as keys: {other, nil} becomes 1
  // for other and 2 for a null reference.
  const std::vector<Case> cases = {
      {"counts", Value::Map{{"a", 1}, {"b", -2}}, {}},
      {"counts", Value::Map{}, {}},
      {"counts", Value::List{}, Value::Map{}},  // an empty Lua table converts as an empty list
      {"blobs", Value::Map{{"x.lua.bytes", Value::Bytes{0, 255, 7}}, {"empty", Value::Bytes{}}}, {}},
      {"blobs", Value::Map{{"s", "text"}}, Value::Map{{"s", Value::Bytes{'t', 'e', 'x', 't'}}}},
      // Keys come back as the key type's kind; a nil object as a null reference.
      {"neighbours", Value::Map{{std::int64_t{1} << 40, other}, {-3, Value()}},
       Value::Map{{std::int64_t{1} << 40, other}, {std::int64_t{-3}, kNull}}},
      {"neighbours", Value::List{other, Value()}, Value::Map{{std::int64_t{1}, other}, {std::int64_t{2}, kNull}}},
      {"rows", Value::Map{{"r", Value::List{1, 2}}, {"e", Value::List{}}}, {}},
      {"maybe", Value::Map{{"x", 3}}, {}},
      {"maybe", Value(), {}},
  };
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(Field(c.field).SetValue(shelf.get(), c.given, &error)) << c.field << " " << c.given.ToString() << ": "
                                                                       << error;
    // A nil readBack stands for "same as given", so the empty list for "counts" names its empty
    // map explicitly. When the given value is itself nil, nil is what must come back.
    const Value& expected = c.readBack.isNil() && !c.given.isNil() ? c.given : c.readBack;
    const Value back = Read(c.field);
    EXPECT_EQ(back, expected) << c.field << " " << c.given.ToString() << " read back as " << back.ToString();
  }
  // The C++ side holds what the last writes said.
  EXPECT_EQ(shelf->neighbours.at(1).get(), other.get());
  // The nil in the list made an entry with a null reference; it did not drop the key.
  EXPECT_EQ(shelf->neighbours.at(2), nullptr);
  EXPECT_EQ(shelf->blobs.at("s"), (std::vector<std::uint8_t>{'t', 'e', 'x', 't'}));
  EXPECT_EQ(shelf->maybe, nullptr);
}

// The first case has a good entry before the bad one, and the field must still keep its old
// content, so a map may only be assigned once every entry has converted.
TEST_F(MapConverterTest, RefusedEntriesNameTheFaultAndLeaveTheFieldAsItWas) {
  shelf->counts = {{"kept", 1}};
  shelf->neighbours = {{4, other}};
  shelf->rows = {{"kept", {1}}};
  struct Case {
    const char* field;
    Value given;
    const char* error;
  };
  // Messages name the full expected shape and the key at fault. 1 << 33 is 8589934592, too large
  // for an int, so it is refused as a long and not cut down.
  const std::vector<Case> cases = {
      {"counts", Value::Map{{"a", 1}, {"b", "x"}},
       "bad argument #1: expected map of string to int, got a map with string at key \"b\""},
      {"counts", Value::Map{{1, 2}}, "bad argument #1: expected map of string to int, got a map with key 1"},
      {"counts", Value::Map{{"big", std::int64_t{1} << 33}},
       "bad argument #1: expected map of string to int, got a map with long at key \"big\""},
      {"counts", Value::List{1}, "bad argument #1: expected map of string to int, got list"},
      {"counts", Value(3), "bad argument #1: expected map of string to int, got int"},
      {"counts", Value(), "bad argument #1: expected map of string to int, got nil"},
      {"neighbours", Value::Map{{"k", other}},
       "bad argument #1: expected map of long to Shelf, got a map with key \"k\""},
      {"neighbours", Value::Map{{1.5, other}}, "bad argument #1: expected map of long to Shelf, got a map with key 1.5"},
      {"rows", Value::Map{{"r", Value::List{"x"}}},
       "bad argument #1: expected map of string to list of int, got a map with list at key \"r\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Field(c.field).SetValue(shelf.get(), c.given, &error)) << c.given.ToString();
    EXPECT_EQ(error, c.error) << c.given.ToString();
  }
  // Checked after all the cases, so a single refused write that leaked an entry would show.
  EXPECT_EQ(shelf->counts, (std::map<std::string, int>{{"kept", 1}}));
  EXPECT_EQ(shelf->neighbours.size(), 1u);
  EXPECT_EQ(shelf->rows.at("kept"), std::vector<int>{1});
}

TEST_F(MapConverterTest, MapsTakeOverloadChoiceAndCallsByName) {
  const MethodInfo* tally = registry.FindClass("Test.Maps.Shelf")->FindMethod("Tally");
  ASSERT_NE(tally, nullptr);
  // The call should answer 2 + 5 = 7 and leave the same sum in the shelf.
  const std::vector<Value> args = {Value::Map{{"a", 2}, {"b", 5}}};
  ValueArgReader in(args);
  ValueResultWriter out;
  ASSERT_TRUE(tally->Call(shelf.get(), in, out)) << out.error();
  EXPECT_EQ(out.first(), Value(7));

  const std::vector<Value> wrong = {Value::Map{{"a", "two"}}};
  ValueArgReader wrongIn(wrong);
  ValueResultWriter refused;
  EXPECT_FALSE(tally->Call(shelf.get(), wrongIn, refused));
  // A refused method call names only the method, unlike a refused field write, which tells what
  // was wrong with the value.
  EXPECT_EQ(refused.error(), "invalid arguments to method: Test.Maps.Shelf.Tally");

  const Value byName = Value::Map{{"x", 4}};
  EXPECT_TRUE(CallMethodByName(registry, *shelf, "Tally", &byName));
  // The direct call left 7 here, so 4 can only come from the call by name.
  EXPECT_EQ(shelf->tallied, 4);

  // Integer keys come back as integers, whatever order the hash map keeps.
  const std::vector<Value> echoArgs = {Value::Map{{3, "c"}, {-1, "minus"}, {70000, "big"}}};
  ValueArgReader echoIn(echoArgs);
  ValueResultWriter echoed;
  ASSERT_TRUE(registry.FindClass("Test.Maps.Shelf")->FindMethod("Echo")->Call(shelf.get(), echoIn, echoed));
  EXPECT_EQ(echoed.first(), echoArgs[0]);
}

// Shapes are built by nesting converters, so the description and the kinds must hold at any mix of
// lists and maps.
TEST(MapShapes, NestedContainersKeepEveryLevel) {
  using Deep = std::vector<std::map<std::string, std::vector<std::int64_t>>>;
  using Keyed = std::unordered_map<std::int64_t, std::map<std::string, bool>>;
  EXPECT_EQ(DescribeType(Converter<Deep>::Type()), "list of map of string to list of long");
  EXPECT_EQ(DescribeType(Converter<Keyed>::Type()), "map of long to map of string to boolean");
  EXPECT_EQ(DescribeType(Converter<std::vector<std::vector<int>>>::Type()), "list of list of int");
  // The scalar kind is that of the innermost value, reached through list, map and list again.
  EXPECT_EQ(Converter<Deep>::Type().ScalarKind(), ValueKind::Int64);
  // Element steps from the outer map to the inner one, whose keys are strings; the outer keys are
  // longs.
  EXPECT_EQ(Converter<Keyed>::Type().Element().Key().kind, ValueKind::String);

  // A value of the deep shape survives a write and a read through Values.
  const Deep deep = {{{"a", {1, 2}}, {"b", {}}}, {}};
  // The written result is read back as argument 0. The sample holds an empty list under "b" and an
  // empty second map, so empty levels must survive too.
  ValueResultWriter out;
  Converter<Deep>::Write(out, deep);
  ValueArgReader in(out.values());
  Deep back;
  ASSERT_TRUE(Converter<Deep>::Read(in, 0, back));
  EXPECT_EQ(back, deep);
}

TEST_F(MapConverterTest, DocumentsWriteMapsAsObjects) {
  // The registry is all the context needs here: the cases hold plain values and null references,
  // with no asset or id to look up.
  DocumentContext context;
  context.registry = &registry;
  JsonFieldReader reader(context);
  struct Case {
    const char* field;
    const char* json;
    Value expected;     // when it converts
    const char* error;  // when it does not
  };
  // JSON keys are text, so integer keys are parsed from it. The whole key must be a number: "-7"
  // passes, while "1x" is refused like "x".
  const std::vector<Case> cases = {
      {"counts", R"({"a": 1, "b": 2})", Value::Map{{"a", 1}, {"b", 2}}, nullptr},
      {"counts", "{}", Value::Map{}, nullptr},
      {"rows", R"({"r": [1, 2]})", Value::Map{{"r", Value::List{1, 2}}}, nullptr},
      {"neighbours", R"({"-7": null, "12": null})",
       Value::Map{{std::int64_t{-7}, static_cast<Object*>(nullptr)}, {std::int64_t{12}, static_cast<Object*>(nullptr)}},
       nullptr},
      {"counts", R"([1])", {}, "expected object, got array"},
      {"counts", R"({"a": "x"})", {}, "a: expected integer, got string"},
      {"neighbours", R"({"x": null})", {}, "x: key is not an integer in range"},
      {"neighbours", R"({"1x": null})", {}, "1x: key is not an integer in range"},
  };
  for (const Case& c : cases) {
    Value out;
    std::string error;
    // Convert only produces a Value and does not touch the shelf, so the write to the field is a
    // separate step below.
    const bool ok = reader.Convert(nlohmann::json::parse(c.json), Field(c.field).type(), JsonPath(), out, error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << c.json << ": " << error;
      EXPECT_EQ(out, c.expected) << c.json;
      std::string why;
      // Proves that the field accepts what the reader made, not just that the two values compare
      // equal.
      EXPECT_TRUE(Field(c.field).SetValue(shelf.get(), out, &why)) << why;
    } else {
      EXPECT_FALSE(ok) << c.json;
      // Looks for the text anywhere in the message, so wording around it may differ.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave " << error;
    }
  }
}

}  // namespace
}  // namespace reflect_map_test
