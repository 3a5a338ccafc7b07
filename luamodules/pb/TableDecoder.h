#pragma once

// Protobuf wire bytes -> Lua tables, driven by MessageInfo. Malformed input
// stops with an error collected in the decoder; the caller raises it.

#include <lua.hpp>

#include "luamodules/pb/MessageInfo.h"
#include "luamodules/pb/SchemaState.h"

namespace corvane::luapb {

class TableDecoder {
 public:
  // hooksIdx: stack index of the decode-hook table, or 0 when hooks are off.
  // errorSlot: stack index where the error value of a failed hook is stored.
  TableDecoder(lua_State* L, SchemaState& schema, const char* data, size_t size, int hooksIdx, int errorSlot);

  // Decodes everything into the table on top of the stack. On success the
  // top holds the result (a hook may have replaced the table).
  bool Decode(const MessageInfo& message, bool freshTable);
  const char* error() const { return error_; }
  // True when a hook raised; its error value is in the error slot.
  bool hookFailed() const { return hookFailed_; }

 private:
  // Decodes fields until end (or the group end tag of groupNumber); returns
  // the position after them, or nullptr on failure.
  const char* DecodeFields(const MessageInfo& message, const char* p, const char* end, int depth,
                           uint32_t groupNumber);
  const char* DecodeField(const FieldInfo& field, const char* tagStart, const char* p, const char* end,
                          uint32_t wire, int depth);
  const char* DecodeMessageValue(const FieldInfo& field, const char* p, const char* end, int depth);
  const char* DecodeMapEntry(const FieldInfo& field, const char* p, const char* end, int depth);
  const char* PushScalar(const FieldInfo& field, const char* p, const char* end);
  // Decodes one nested message value into the table on top of the stack.
  const char* DecodeNested(const MessageInfo& sub, const FieldInfo& field, const char* p, const char* end, int depth);
  bool PushEnum(const FieldInfo& field, int32_t number);
  // Runs the hook of typeName on the value on top, in protected mode.
  bool ApplyHook(const std::string& typeName);
  void PushFieldTable(const FieldInfo& field, int parentIdx);
  // Describes why a value of `wire` type at p cannot be skipped.
  const char* SkipError(const char* p, const char* end, uint32_t wire);
  const char* ReadLength(const char* p, const char* end, const char** body);
  const char* Fail(const char* format, ...);
  size_t Offset(const char* p) const { return size_t(p - data_) + 1; }

  lua_State* L_;
  SchemaState& schema_;
  const Options options_;
  const char* data_;
  size_t size_;
  int hooksIdx_;
  int errorSlot_;
  bool hookFailed_ = false;
  char error_[256];
};

}  // namespace corvane::luapb
