// Feeds random bytes to pb.decode of a fixed message type (nested, repeated,
// map, oneof, group and 64-bit fields) in protected mode: a Lua error is
// fine, a crash, leak or sanitizer report is not.

#include <cstddef>
#include <cstdint>

#include "luamodules/pb/Pb.h"
#include "tests/fuzz/support/FuzzLuaState.h"

namespace {

// The schema, built with the pb module itself from a FileDescriptorSet
// written as a Lua table, so the fuzzer needs no files at run time.
const char kSetup[] = R"lua(
local pb = require "pb"
local buffer = require "pb.buffer"
-- FileDescriptorProto fields: name=1, package=2, message_type=4, enum_type=5.
-- DescriptorProto: name=1, field=2, nested_type=3, options=7 (map_entry=7), oneof_decl=8.
-- FieldDescriptorProto: name=1, number=3, label=4, type=5, type_name=6, oneof_index=9.
local function field(name, number, label, ftype, type_name, oneof)
  local b = buffer.new()
  b:pack("vsvvvvvv", 0x0A, name, 0x18, number, 0x20, label, 0x28, ftype)
  if type_name then b:pack("vs", 0x32, type_name) end
  if oneof then b:pack("vv", 0x48, oneof) end
  return b:result()
end
local function message(name, fields, extra)
  local b = buffer.new()
  b:pack("vs", 0x0A, name)
  for _, f in ipairs(fields) do b:pack("vs", 0x12, f) end
  if extra then b:pack("c", extra) end
  return b:result()
end
local OPT, REP = 1, 3
local entry = message("CountersEntry", {field("key", 1, OPT, 9), field("value", 2, OPT, 5)},
  buffer.pack("vs", 0x3A, buffer.pack("vv", 0x38, 1)))
local group = message("Extra", {field("code", 1, OPT, 17)})
local node = message("Node", {
  field("id", 1, OPT, 3), field("u", 2, OPT, 4), field("s", 3, OPT, 18), field("f", 4, OPT, 6),
  field("d", 5, OPT, 1), field("name", 6, OPT, 9), field("data", 7, OPT, 12),
  field("child", 8, OPT, 11, ".fz.Node"), field("kids", 9, REP, 11, ".fz.Node"),
  field("nums", 10, REP, 5), field("counters", 11, REP, 11, ".fz.Node.CountersEntry"),
  field("color", 12, OPT, 14, ".fz.Color"), field("a", 13, OPT, 5, nil, 0), field("b", 14, OPT, 9, nil, 0),
  field("extra", 15, OPT, 10, ".fz.Node.Extra"), field("flags", 16, REP, 8), field("x32", 17, OPT, 15),
}, buffer.pack("vsvsvs", 0x1A, entry, 0x1A, group, 0x42, buffer.pack("vs", 0x0A, "pick")))
local color = buffer.pack("vsvsvs", 0x0A, "Color", 0x12, buffer.pack("vsvv", 0x0A, "RED", 0x10, 0),
  0x12, buffer.pack("vsvv", 0x0A, "BLUE", 0x10, 1))
local file = buffer.pack("vsvsvsvs", 0x0A, "fz.proto", 0x12, "fz", 0x22, node, 0x2A, color)  -- proto2: groups allowed
local ok, _, why = pb.load(buffer.pack("vs", 0x0A, file))
assert(ok, why)
assert(pb.type("fz.Node"))
assert(pb.decode("fz.Node", pb.encode("fz.Node", {id = 1, kids = {{name = "k"}}, counters = {a = 1}, extra = {code = 2}})).kids[1].name == "k")
pb.option "int64_as_string"
fuzz_decode = function(bytes)
  local t = pb.decode("fz.Node", bytes)
  pb.encode("fz.Node", t)
end
)lua";

lua_State* State() {
  static lua_State* L = corvanefuzz::OpenFuzzState("pb", luaopen_pb, kSetup);
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  corvanefuzz::CallWithInput(L, "fuzz_decode", data, size, true);
  lua_gc(L, LUA_GCSTEP, 0);
  return 0;
}
