#pragma once

#include "engine/lua/LuaContext.h"
#include "engine/reflect/ArgReader.h"

namespace engine {

// Reads the arguments of a bound call straight from the Lua stack: argument
// i is stack slot first + i. Only non-raising Lua API calls are used (no
// string coercion), so no Lua error can start inside a host thunk.
//
// Acceptance mirrors ValueArgReader: numbers must be integral and in range
// for integer parameters; strings are not numbers and numbers not strings;
// nil takes objects and callbacks; objects must be of (or derive from) the
// required class, a destroyed object reads as nil; enumerations take their
// own values and integral numbers; math values need their kind's metatable;
// a map takes a table whose every key reads as the key type (string keys
// only strings, integer keys only integral numbers) and every value as the
// value type.
class LuaArgReader final : public ArgReader {
 public:
  LuaArgReader(LuaContext& ctx, int first, int count) : ctx_(ctx), first_(first), count_(count) {}

  int Count() const override { return count_; }
  ValueKind KindAt(int index) const override;
  bool Accepts(int index, const ValueType& type) const override;

  bool ReadBool(int index, bool& out) override;
  bool ReadInt32(int index, std::int32_t& out) override;
  bool ReadInt64(int index, std::int64_t& out) override;
  bool ReadFloat(int index, float& out) override;
  bool ReadDouble(int index, double& out) override;
  bool ReadString(int index, std::string_view& out) override;
  bool ReadBytes(int index, std::span<const std::uint8_t>& out) override;
  bool ReadObject(int index, TypeId required, Object*& out) override;
  bool ReadEnum(int index, const void* enumKey, std::int32_t& out) override;
  bool ReadMath(int index, ValueKind kind, void* out) override;
  bool ReadList(int index, const ValueType& elementType,
                FunctionRef<bool(ArgReader& elements)> visit) override;
  bool ReadMap(int index, const ValueType& mapType,
               FunctionRef<bool(ArgReader& keys, ArgReader& values)> visit) override;
  bool ReadCallback(int index, Ref<ScriptCallable>& out) override;
  bool ReadValue(int index, Value& out) override;
  std::string DescribeMismatch(int index, const ValueType& expected) const override;

  // True once a Read* call answered false (the argument did not convert).
  bool readFailed() const noexcept { return readFailed_; }
  // True when Read* of `kind` accepts exactly what Accepts() does, so a call
  // may read without matching first and still tell a mismatch apart.
  static bool ReadsLikeAccepts(ValueKind kind) noexcept;

  // The stack slot of argument `index`, or 0 when it is missing.
  int Slot(int index) const { return index >= 0 && index < count_ ? first_ + index : 0; }
  // The state the arguments sit in, for members that take Lua values the
  // registry has no kind for (tables).
  LuaContext& context() const noexcept { return ctx_; }

  // Converts the Lua value at `slot` to a Value. Tables without a known
  // metatable become lists of their array part, or, when they have no array
  // part but other keys, maps of all their entries.
  static bool ToValue(LuaContext& ctx, int slot, Value& out);

 private:
  static bool ToMap(LuaContext& ctx, int slot, Value& out);

  bool AcceptsSlot(int slot, const ValueType& type) const;
  bool AcceptsList(int slot, const ValueType& type) const;
  bool AcceptsMap(int slot, const ValueType& type) const;
  bool Failed() noexcept {
    readFailed_ = true;
    return false;
  }

  LuaContext& ctx_;
  int first_;
  int count_;
  bool readFailed_ = false;
};

}  // namespace engine
