// pb.conv: a value and its wire integer form (zigzag, IEEE bits, sign extension).

#include "luamodules/pb/Integer64.h"
#include "luamodules/pb/LuaSupport.h"
#include "luamodules/pb/Pb.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace {

// Returns the argument as two's complement bits, so -1 comes back as 0xFFFFFFFFFFFFFFFF and
// callers narrow it as they need. The luaL_ error calls do not return, so the final return is not
// reached after a failure.
uint64_t CheckInteger(lua_State* L, int arg) {
  uint64_t bits = 0;
  switch (ToInteger(L, arg, &bits)) {
    case IntegerStatus::kOk:
      return bits;
    case IntegerStatus::kOutOfRange:
      luaL_argerror(L, arg, "number has no integer representation");
      break;
    case IntegerStatus::kFormatError:
      luaL_argerror(L, arg, lua_pushfstring(L, "integer format error: '%s'", lua_tostring(L, arg)));
      break;
    default:
      luaL_typerror(L, arg, "number");
  }
  return 0;
}

Int64Mode Mode(lua_State* L) { return CurrentSchema(L).options().int64; }

// Keeps the low 32 bits and reads them as signed: 4294967295 gives -1. The same narrowing serves
// encode_int32 and decode_int32.
int Int32(lua_State* L) {
  lua_pushnumber(L, int32_t(uint32_t(CheckInteger(L, 1))));
  return 1;
}
// The unsigned counterpart: -1 gives 4294967295.
int Uint32(lua_State* L) {
  lua_pushnumber(L, uint32_t(CheckInteger(L, 1)));
  return 1;
}
// Zigzag keeps numbers of small magnitude small on the wire: -1 becomes 1 and 1 becomes 2.
int EncodeSint32(lua_State* L) {
  lua_pushnumber(L, ZigZagEncode32(int32_t(uint32_t(CheckInteger(L, 1)))));
  return 1;
}
int DecodeSint32(lua_State* L) {
  lua_pushnumber(L, ZigZagDecode32(uint32_t(CheckInteger(L, 1))));
  return 1;
}
int EncodeSint64(lua_State* L) {
  // Pushed as unsigned because the result may use the top bit: -2^63 encodes to 2^64-1.
  PushInteger64(L, ZigZagEncode64(int64_t(CheckInteger(L, 1))), true, Mode(L));
  return 1;
}
int DecodeSint64(lua_State* L) {
  PushInteger64(L, uint64_t(ZigZagDecode64(CheckInteger(L, 1))), false, Mode(L));
  return 1;
}
int EncodeFloat(lua_State* L) {
  // The value is rounded to single precision before its bits are taken; 1.0 gives 0x3F800000,
  // pushed as 1065353216.
  lua_pushnumber(L, FloatBits(float(luaL_checknumber(L, 1))));
  return 1;
}
int DecodeFloat(lua_State* L) {
  lua_pushnumber(L, BitsFloat(uint32_t(CheckInteger(L, 1))));
  return 1;
}
// The bits of a double are a fixed64, unsigned like the float bits above.
int EncodeDouble(lua_State* L) {
  PushInteger64(L, DoubleBits(luaL_checknumber(L, 1)), true, Mode(L));
  return 1;
}
int DecodeDouble(lua_State* L) {
  // A Lua number holds 53 significant bits, so a full 64-bit pattern may need the "#" string form
  // to arrive exactly.
  lua_pushnumber(L, BitsDouble(CheckInteger(L, 1)));
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"encode_int32", Int32},          {"decode_int32", Int32},          {"encode_uint32", Uint32},
    {"decode_uint32", Uint32},        {"encode_sint32", EncodeSint32},  {"decode_sint32", DecodeSint32},
    {"encode_sint64", EncodeSint64},  {"decode_sint64", DecodeSint64},  {"encode_float", EncodeFloat},
    {"decode_float", DecodeFloat},    {"encode_double", EncodeDouble},  {"decode_double", DecodeDouble},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace corvane::luapb

extern "C" int luaopen_pb_conv(lua_State* L) {
  lua_newtable(L);
  // With a null name luaL_register fills the table on top of the stack and creates no global.
  luaL_register(L, nullptr, corvane::luapb::kFunctions);
  return 1;
}
