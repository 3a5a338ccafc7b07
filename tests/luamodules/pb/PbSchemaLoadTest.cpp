// Loading descriptor sets the way scripts produce them: many loads of files
// with one name, and sets that are well-formed bytes but break protoc's
// semantic rules (protoc.lua output, or hand-built where protoc refuses).

#include "tests/luamodules/pb/PbTestSupport.h"

namespace corvane_test {
namespace {

// FileDescriptorSet of descriptor.proto, so scripts can build sets as tables.
const std::string& DescriptorSchema() {
  // The static is filled on the first call only, so protoc runs once however many tests ask for
  // the schema. EXPECT is used because ASSERT returns without a value, which a lambda returning a
  // string can't do.
  static const std::string bytes = [] {
    const std::string out = PbTempDir() + "/descriptor.pb";
    EXPECT_EQ(RunProtoc("/usr/include", "--descriptor_set_out=" + out + " google/protobuf/descriptor.proto"), "");
    return ReadWholeFile(out);
  }();
  return bytes;
}

// The file name decides the source and the output path, so a second call with the same name
// overwrites the first. Imports go into the set too, so a schema that extends
// google.protobuf.FieldOptions brings that type with it. A protoc error is recorded, and the
// output is read regardless.
std::string CompileWithProtoc(const std::string& fileName, const std::string& text) {
  const std::string dir = PbTempDir() + "/load";
  std::system(("mkdir -p " + dir).c_str());
  WriteWholeFile(dir + "/" + fileName, text);
  const std::string out = dir + "/" + fileName + ".pb";
  EXPECT_EQ(RunProtoc(dir, "-I /usr/include --include_imports --descriptor_set_out=" + out + " " + fileName), "");
  return ReadWholeFile(out);
}

// set{file, ...} encodes a FileDescriptorSet from tables, as protoc.lua does.
constexpr const char* kSetBuilder = R"lua(
assert(pb.load(descriptor))
function set(...) return pb.encode(".google.protobuf.FileDescriptorSet", {file = {...}}) end
function int32(name, number, extra)
  local f = {name = name, number = number, label = "LABEL_OPTIONAL", type = "TYPE_INT32"}
  for k, v in pairs(extra or {}) do f[k] = v end
  return f
end
)lua";

// Gives scripts set and int32, so that a test can write descriptors as Lua tables. The sets are
// encoded by the same library that then loads them, so these tests also depend on encoding a
// FileDescriptorSet correctly.
class PbSchemaLoadTest : public PbTest {
 protected:
  void SetUp() override {
    PbTest::SetUp();
    // kSetBuilder loads this global on its first line, so it must be set before that script runs.
    lua.SetGlobalString("descriptor", DescriptorSchema());
    // A fatal failure in SetUp makes gtest skip the test body, which could do nothing without set
    // and int32.
    ASSERT_EQ(lua.Run(kSetBuilder), "");
  }
};

// Types are replaced by their own name, not by the name of the file they came in: three loads
// called <input> end with First changed from int32 to string and Second untouched.
TEST_F(PbSchemaLoadTest, LoadsOfOneFileNameAccumulate) {
  // pb.load answers with a flag, a position and, on failure, a message, hence the skipped second
  // result. Field number 0 is what makes Zero fail. The count after three reloads would catch a
  // type that is listed once per load.
  EXPECT_EQ(lua.Run(R"lua(
    local function input(message, field) return set({name = "<input>", message_type = {{name = message, field = {field}}}}) end
    assert(pb.load(input("First", int32("a", 1))))
    assert(pb.load(input("Second", int32("b", 1))))
    assert(pb.type("First") and pb.type("Second"), "the earlier file keeps its types")
    -- a later definition of the same type replaces it, the rest stays
    assert(pb.load(input("First", {name = "a", number = 1, label = "LABEL_OPTIONAL", type = "TYPE_STRING"})))
    assert(select(3, pb.field("First", "a")) == "string" and pb.type("Second"))
    assert(pb.decode("First", pb.encode("First", {a = "text"})).a == "text")
    -- a failure names the file as loaded
    local ok, _, why = pb.load(set({name = "<input>", message_type = {{name = "Zero", field = {int32("z", 0)}}}}))
    assert(not ok and why:find("^<input>: Zero.z: "), why)
    -- reloading the same file many times leaves one copy of each type
    for _ = 1, 3 do assert(pb.load(schema)) end
    local count = 0
    for name in pb.types() do if name == ".game.Player" then count = count + 1 end end
    assert(count == 1 and pb.type("First") and pb.type("game.Player"))
  )lua"),
            "");
}

// Each case holds a label, a file table, the type to use and a value. The value is encoded,
// decoded and compared only for the keys it names, so extra keys added by decode do no harm. Load
// errors are collected first, so that one run lists every refused set.
TEST_F(PbSchemaLoadTest, SetsProtocWouldRefuseStillLoad) {
  // In p8 the second M replaces the first, so gone is lost; y then takes number 1 from x, and z
  // moves from 2 to 3 as a string. In p10 the tag of field 19000 is 19000 * 8 = 152000, written C0
  // A3 09. In p7, pick is a oneof and not a field: encode passes over it, and decode sets it to
  // the name of the member it found. An enum number without a name stays a number, such as e = 3
  // in p9.
  EXPECT_EQ(lua.Run(R"lua(
    local enumE = {name = "E", value = {{name = "ONE", number = 1}, {name = "TWO", number = 2}}}
    local mapEntry = {name = "m_entry", options = {map_entry = true},
                      field = {{name = "key", number = 1, label = "LABEL_OPTIONAL", type = "TYPE_STRING"},
                               int32("value", 2)}}
    local cases = {
      {"default that does not parse", {name = "p1.proto", package = "p1", message_type = {{name = "M",
        field = {int32("n", 1, {default_value = "nil"}), {name = "b", number = 2, label = "LABEL_OPTIONAL",
                 type = "TYPE_BOOL", default_value = "nil"}}}}},
       "p1.M", {n = 5, b = true}},
      {"repeated field with a default", {name = "p2.proto", package = "p2", message_type = {{name = "M",
        field = {int32("r", 1, {label = "LABEL_REPEATED", default_value = "5"})}}}},
       "p2.M", {r = {1, 2}}},
      {"proto3 enum not starting at zero", {name = "p3.proto", package = "p3", syntax = "proto3",
        enum_type = {enumE}, message_type = {{name = "M",
        field = {{name = "e", number = 1, label = "LABEL_OPTIONAL", type = "TYPE_ENUM", type_name = ".p3.E"}}}}},
       "p3.M", {e = "TWO"}},
      {"packed map field", {name = "p4.proto", package = "p4", syntax = "proto3", message_type = {{name = "M",
        nested_type = {mapEntry},
        field = {{name = "m", number = 1, label = "LABEL_REPEATED", type = "TYPE_MESSAGE",
                  type_name = ".p4.M.m_entry", options = {packed = true}}}}}},
       "p4.M", {m = {x = 1, y = 2}}},
      {"json_name, deprecated and unknown options", {name = "p5.proto", package = "p5", message_type = {{name = "M",
        field = {int32("x", 1, {json_name = "x", options = {deprecated = true,
                 uninterpreted_option = {{name = {{name_part = "json_name", is_extension = false}},
                                          string_value = "y"}}}}),
                 int32("y", 2, {json_name = "x", options = {uninterpreted_option = {{
                   name = {{name_part = "deprecated", is_extension = false}}, string_value = "yes"}}}})}}}},
       "p5.M", {x = 1, y = 2}},
      {"field numbers clashing with reserved ranges", {name = "p6.proto", package = "p6", syntax = "proto3",
        message_type = {{name = "M", reserved_range = {{start = 1, ["end"] = 10}}, reserved_name = {"x"},
        field = {int32("x", 1)}}}},
       "p6.M", {x = 3}},
      {"oneof members declared apart", {name = "p7.proto", package = "p7", message_type = {{name = "M",
        oneof_decl = {{name = "pick"}},
        field = {int32("a", 1, {oneof_index = 0}), int32("b", 2), int32("c", 3, {oneof_index = 0})}}}},
       "p7.M", {c = 3, b = 2, pick = "c"}},
      {"names and numbers used twice, the later wins", {name = "p8.proto", package = "p8", message_type = {
        {name = "M", field = {int32("gone", 1)}},
        {name = "M", field = {int32("x", 1), int32("y", 1), int32("z", 2),
                              {name = "z", number = 3, label = "LABEL_OPTIONAL", type = "TYPE_STRING"}}}}},
       "p8.M", {y = 4, z = "text"}},
      {"enum without values", {name = "p9.proto", package = "p9", enum_type = {{name = "E"}}, message_type = {{
        name = "M", field = {{name = "e", number = 1, label = "LABEL_OPTIONAL", type = "TYPE_ENUM", type_name = ".p9.E"}}}}},
       "p9.M", {e = 3}},
      {"field numbers protoc keeps for itself", {name = "p10.proto", package = "p10", message_type = {{name = "M",
        field = {int32("a", 19000), int32("b", 19999), int32("c", 1)}}},
        extension = {int32("x", 19500, {extendee = ".p10.M"})}},
       "p10.M", {a = 1, b = 2, c = 3, x = 4}},
    }
    local failures = {}
    for _, c in ipairs(cases) do
      local ok, _, why = pb.load(set(c[2]))
      if ok then
        local got = pb.decode(c[3], pb.encode(c[3], c[4]))
        for k, v in pairs(c[4]) do deq(got[k], v, c[1] .. " " .. k) end
      else
        failures[#failures + 1] = c[1] .. ": " .. tostring(why)
      end
    end
    assert(#failures == 0, table.concat(failures, "\n"))
    -- what the schema said stays visible even where the codec cannot use it
    assert(select(4, pb.field("p1.M", "n")) == "nil" and pb.defaults("p1.M").n == nil)
    assert(select(4, pb.field("p2.M", "r")) == "5")
    deq({pb.type("p4.M.m_entry")}, {".p4.M.m_entry", "M.m_entry", "map"})
    assert(select(5, pb.field("p4.M", "m")) == "repeated")
    assert(pb.decode("p3.M", "").e == 0, "proto3 zero value without a name")
    for name in pb.fields("p9.E") do error("no values, got " .. name) end
    assert(pb.enum("p9.E", 0) == nil and select(3, pb.type("p9.E")) == "enum")
    assert(pb.tohex(pb.encode("p10.M", {a = 1})) == "C0 A3 09 01" and pb.field("p10.M", 19000) == "a")
    assert(select(2, pb.field("p10.M", "x")) == 19500 and pb.decode("p10.M", "\224\194\9\7").x == 7)
    assert(pb.field("p8.M", "gone") == nil and pb.field("p8.M", "x") == nil and pb.field("p8.M", 1) == "y")
  )lua"),
            "");
}

// A name must be looked up in the enum of its own field: HAPPY is 1 in Mood but 2 in Shape.
// Encoding shape = HAPPY therefore gives 10 02, the tag of field 2 and the number 2, where one
// table shared by the package could give 1. The value mood of Inner also has to stay apart from
// the field mood in the same message. The loop checks each enum from name to number and back, and
// in declaration order.
TEST_F(PbSchemaLoadTest, EnumValuesMayShareNamesInOneScope) {
  // protoc scopes enum values like C++ (siblings of their enum) and refuses
  // NONE twice in one package, or a value named like a field.
  EXPECT_EQ(lua.Run(R"lua(
    local function enum(name, values)
      local e = {name = name, value = {}}
      for i, v in ipairs(values) do e.value[i] = {name = v, number = i - 1} end
      return e
    end
    local first = {name = "<input>", package = "q", enum_type = {enum("Mood", {"NONE", "HAPPY"})}}
    local second = {name = "<input>", package = "q", enum_type = {enum("Shape", {"NONE", "ROUND", "HAPPY"})},
      message_type = {{name = "M", enum_type = {enum("Inner", {"NONE", "mood"})},
        field = {{name = "mood", number = 1, label = "LABEL_OPTIONAL", type = "TYPE_ENUM", type_name = ".q.Mood",
                  default_value = "HAPPY"},
                 {name = "shape", number = 2, label = "LABEL_OPTIONAL", type = "TYPE_ENUM", type_name = ".q.Shape",
                  default_value = "HAPPY"},
                 {name = "inner", number = 3, label = "LABEL_OPTIONAL", type = "TYPE_ENUM", type_name = ".q.M.Inner"}}}}}
    local ok, _, why = pb.load(set(first))
    assert(ok, why)
    ok, _, why = pb.load(set(second))
    assert(ok, why)
    for _, e in ipairs({{"q.Mood", "NONE HAPPY"}, {"q.Shape", "NONE ROUND HAPPY"}, {"q.M.Inner", "NONE mood"}}) do
      local names = {}
      for name, number in pb.fields(e[1]) do
        names[#names + 1] = name
        assert(pb.enum(e[1], name) == number and pb.enum(e[1], number) == name, e[1] .. " " .. name)
      end
      assert(table.concat(names, " ") == e[2], e[1] .. ": " .. table.concat(names, " "))
    end
    local t = {mood = "HAPPY", shape = "HAPPY", inner = "mood"}
    deq(pb.decode("q.M", pb.encode("q.M", t)), t)
    assert(pb.tohex(pb.encode("q.M", {shape = "HAPPY"})) == "10 02")
    assert(select(4, pb.field("q.M", "shape")) == "HAPPY" and pb.defaults("q.M").shape == "HAPPY")
  )lua"),
            "");
}

// Packing follows the file that declares the extension. base.proto names no syntax and so counts
// as proto2, where repeated scalars are unpacked by default, yet packed comes out as one block
// because ext.proto is proto3.
TEST_F(PbSchemaLoadTest, Proto3ExtensionsLoadAndEncode) {
  // AA 06 is the tag of field 101 with wire type 2 (101 * 8 + 2 = 810), followed by the length 2
  // and the values 1 and 2.
  EXPECT_EQ(lua.Run(R"lua(
    local base = {name = "base.proto", package = "x", message_type = {{name = "Base", field = {int32("a", 1)},
                  extension_range = {{start = 100, ["end"] = 200}}}, {name = "Closed", field = {int32("a", 1)}}}}
    local ext = {name = "ext.proto", package = "x", syntax = "proto3", extension = {
      int32("extra", 100, {extendee = ".x.Base"}),
      int32("loose", 5, {extendee = ".x.Closed"}),          -- no extension range declares 5
      int32("packed", 101, {extendee = ".x.Base", label = "LABEL_REPEATED"})}}
    assert(pb.load(set(base, ext)))
    deq(pb.decode("x.Base", pb.encode("x.Base", {a = 1, extra = 7, packed = {1, 2}})), {a = 1, extra = 7, packed = {1, 2}})
    assert(pb.tohex(pb.encode("x.Base", {packed = {1, 2}})) == "AA 06 02 01 02", "proto3 repeated scalars pack")
    deq(pb.decode("x.Closed", pb.encode("x.Closed", {loose = 3})), {loose = 3})
  )lua"),
            "");
}

// Unlike the hand-built sets, this one comes from protoc itself and carries a custom option on a
// field, which loading has to get past without losing the field.
TEST_F(PbSchemaLoadTest, ProtocOutputWithOptionsAndCustomExtensionsLoads) {
  lua.SetGlobalString("compiled", CompileWithProtoc("opts.proto", R"proto(
    syntax = "proto3";
    package opts;
    import "google/protobuf/descriptor.proto";
    extend google.protobuf.FieldOptions { int32 weight = 50001; }
    enum Kind { option allow_alias = true; NONE = 0; SOME = 1; ALSO = 1; }
    message M {
      int32 x = 1 [json_name = "ex", deprecated = true, (weight) = 3];
      map<string, Kind> kinds = 2;
      repeated int32 r = 3 [packed = false];
      optional string label = 4;
    }
  )proto"));
  // label is a proto3 optional field, which protoc puts in a oneof of its own called _label, so
  // the empty string survives the round trip and _label names the member. r = {1} gives 18 01, the
  // tag 3 * 8 and the value; packed it would be 1A 01 01. SOME and ALSO share number 1, and the
  // number answers with the one declared first.
  EXPECT_EQ(lua.Run(R"lua(
    assert(pb.load(compiled))
    assert(pb.load(compiled), "and again")
    local t = {x = 2, kinds = {a = "SOME"}, r = {1, 2}, label = ""}
    deq(pb.decode("opts.M", pb.encode("opts.M", t)), {x = 2, kinds = {a = "SOME"}, r = {1, 2}, label = "", _label = "label"})
    assert(pb.tohex(pb.encode("opts.M", {r = {1}})) == "18 01", "packed=false stays unpacked")
    assert(select(5, pb.field("opts.M", "r")) == "repeated")
    assert(pb.enum("opts.Kind", 1) == "SOME" and pb.enum("opts.Kind", "ALSO") == 1)
  )lua"),
            "");
}

// pb.load reports bad bytes by returning false instead of raising. The inputs fail at different
// depths: \10\2\8\255 has a sound outer entry (field 1, length 2) whose content ends in an
// unfinished varint, while a lone \10 stops before its length.
TEST_F(PbSchemaLoadTest, BadBytesStillFail) {
  // Dropping the last byte leaves the file entry one byte shorter than its length says, and G must
  // not be known after that. Loading the whole set at the end shows that the bytes were fine and
  // that the failures don't block a later load.
  EXPECT_EQ(lua.Run(R"lua(
    local good = set({name = "g.proto", message_type = {{name = "G", field = {int32("a", 1)}}}})
    local cases = {
      {"\10\2\8\255", "file entry that is no FileDescriptorProto"},
      {good:sub(1, -2), "cut short"},
      {"\10", "length missing"},
      {"\255\255\255\255\255\255\255\255\255\255\255", "overlong tag"},
    }
    for _, c in ipairs(cases) do
      local ok = pb.load(c[1])
      assert(ok == false, c[2])
    end
    assert(pb.type("G") == nil)
    assert(pb.load(good) and pb.type("G"))
  )lua"),
            "");
}

}  // namespace
}  // namespace corvane_test
