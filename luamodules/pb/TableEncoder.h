#pragma once

// Lua table -> protobuf wire bytes, driven by MessageInfo. Errors are
// collected into the context; the caller raises them.

#include <lua.hpp>

#include <string>

#include "luamodules/pb/ByteBuffer.h"
#include "luamodules/pb/MessageInfo.h"
#include "luamodules/pb/SchemaState.h"

namespace corvane::luapb {

class TableEncoder {
 public:
  // hooksIdx: stack index of the encode-hook table, or 0 when hooks are off.
  // errorSlot: stack index where the error value of a failed hook is stored.
  TableEncoder(lua_State* L, SchemaState& schema, ByteBuffer& out, int hooksIdx, int errorSlot);

  // Appends the message at stack index idx; false with error() set on failure.
  bool Encode(const MessageInfo& message, int idx);
  const char* error() const { return error_; }
  // True when a hook raised; its error value is in the error slot.
  bool hookFailed() const { return hookFailed_; }

 private:
  struct Scalar {
    uint64_t bits;
    const char* bytes;
    size_t size;
  };

  // Runs the encode hook of `message` on the value at *idx; a replacement
  // is pushed and *idx points at it.
  bool ApplyHook(const MessageInfo& message, int* idx);
  // The same for any type; enum hooks may answer with any value.
  bool ApplyHook(const std::string& typeName, int* idx, bool wantTable);
  bool EncodeMessage(const MessageInfo& message, int idx, int depth);
  bool EncodeField(const FieldInfo& field, int idx, int depth);
  bool EncodeRepeated(const FieldInfo& field, int idx, int depth);
  bool EncodeMap(const FieldInfo& field, int idx, int depth);
  bool EncodeSubMessage(const FieldInfo& field, int idx, int depth);
  bool ReadScalar(const FieldInfo& field, int idx, Scalar* value);
  // Runs the enum's encode hook, then ReadEnumValue.
  bool ReadEnum(const FieldInfo& field, int idx, uint64_t* bits);
  bool ReadEnumValue(const FieldInfo& field, int idx, uint64_t* bits);
  bool WriteScalar(const FieldInfo& field, const Scalar& value);
  bool WriteTag(uint32_t number, uint32_t wire);
  bool BeginLength(size_t* mark);
  bool EndLength(size_t mark);
  bool CheckTable(const FieldInfo& field, int idx);
  bool Fail(const char* format, ...);
  bool OutOfMemory();

  lua_State* L_;
  SchemaState& schema_;
  const Options options_;
  ByteBuffer& out_;
  int hooksIdx_;
  int errorSlot_;
  bool hookFailed_ = false;
  char error_[256];
};

}  // namespace corvane::luapb
