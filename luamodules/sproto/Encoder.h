#pragma once

// Lua table -> wire bytes. Holds plain data only: Lua calls made while
// encoding (__index, __pairs) may raise errors that unwind through here.

#include <cstddef>
#include <cstdint>

#include "luamodules/sproto/ByteBuffer.h"
#include "luamodules/sproto/Schema.h"

struct lua_State;

namespace corvane::sproto {

class Encoder {
 public:
  Encoder(lua_State* L, ByteBuffer* out) : L_(L), out_(out) {}

  // Appends the encoding of the table (or userdata with metamethods) at stack
  // index `index` as `type`. False with error() set on failure.
  bool Encode(const Type& type, int index);

  const char* error() const { return error_; }

 private:
  // Where a struct's field values come from: a table, or (for *T() maps) a
  // key/value pair standing in for the subtype's two fields.
  struct Source {
    int table = 0;
    int pairKey = 0;
    int pairValue = 0;
    const Field* mapField = nullptr;
  };

  bool EncodeStruct(const Type& type, const Source& source);
  void PushFieldValue(const Field& field, std::size_t fieldIndex, const Source& source);
  // Encodes the value on the stack top; sets `record` to its record value
  // (0 when it went into a data block).
  bool EncodeValue(const Type& owner, const Field& field, int& record);
  bool EncodeArray(const Type& owner, const Field& field, int index);
  bool EncodeIntegerArray(const Type& owner, const Field& field, int index);
  bool EncodeElement(const Type& owner, const Field& field, int index, int position);
  bool EncodeNestedStruct(const Type& owner, const Field& field, int index, int position);
  bool EncodeMapEntry(const Field& field, int key, int value);

  bool ToInteger(const Type& owner, const Field& field, int index, int position, std::int64_t& out);

  bool Append(const void* bytes, std::size_t n);
  bool AppendU32(std::uint32_t v);
  bool BeginBlock(std::size_t& lengthPos);
  void EndBlock(std::size_t lengthPos);

  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool TypeError(const Type& owner, const Field& field, int position, const char* what, int index);
  bool TooLarge();

  lua_State* L_;
  ByteBuffer* out_;
  int depth_ = 0;
  char error_[256] = {};
};

}  // namespace corvane::sproto
