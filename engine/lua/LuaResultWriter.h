#pragma once

#include "engine/lua/LuaContext.h"
#include "engine/reflect/ResultWriter.h"

namespace engine {

// Pushes the results of a bound call onto the Lua stack. Error() pushes the
// message and marks the writer failed; the Lua C function raises it once the
// thunk has returned and every C++ scope is closed. In list mode each value
// is stored into the table at `tableSlot` instead of staying on the stack; in
// map mode values come in pairs, and each pair is stored there as key = value.
class LuaResultWriter final : public ResultWriter {
 public:
  enum class Mode { Stack, List, Map };
  explicit LuaResultWriter(LuaContext& ctx, int tableSlot = 0, Mode mode = Mode::List)
      : ctx_(ctx), tableSlot_(tableSlot), mode_(tableSlot == 0 ? Mode::Stack : mode) {}
  // The state results go to (see LuaArgReader::context).
  LuaContext& context() const noexcept { return ctx_; }

  void WriteNil() override;
  void WriteBool(bool value) override;
  void WriteInt32(std::int32_t value) override;
  void WriteInt64(std::int64_t value) override;
  void WriteFloat(float value) override;
  void WriteDouble(double value) override;
  void WriteString(std::string_view value) override;
  void WriteBytes(std::span<const std::uint8_t> value) override;
  void WriteObject(Object* object) override;
  void WriteHeldObject(Object* object) override;
  void WriteEnum(const void* enumKey, std::int32_t value) override;
  void WriteMath(ValueKind kind, const void* value) override;
  void WriteList(const ValueType& elementType, std::size_t count,
                 FunctionRef<void(ResultWriter& items)> items) override;
  void WriteMap(const ValueType& mapType, std::size_t count,
                FunctionRef<void(ResultWriter& entries)> entries) override;
  void WriteCallback(ScriptCallable* callable) override;
  void Error(std::string_view message) override;

  bool failed() const noexcept override { return failed_; }

 private:
  void Stored();
  // Closes a nested table whose writer failed: only its message stays.
  void NestedFailed(int tableSlot);

  LuaContext& ctx_;
  int tableSlot_;
  Mode mode_;
  int count_ = 0;
  bool failed_ = false;
};

}  // namespace engine
