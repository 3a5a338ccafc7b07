#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/reflect/FunctionRef.h"
#include "engine/reflect/ValueType.h"

namespace engine {

class Object;
class ScriptCallable;
class Value;

// Sink of the results of a bound call, in order (a void call writes nothing;
// a call with out-values writes several). The Lua layer pushes onto the Lua
// stack, ValueResultWriter collects Values.
//
// Host errors inside a call are reported with Error() and the call's thunk
// returns false; the Lua layer raises the script error after the thunk has
// returned, so no C++ frame is skipped.
class ResultWriter {
 public:
  virtual ~ResultWriter() = default;

  virtual void WriteNil() = 0;
  virtual void WriteBool(bool value) = 0;
  virtual void WriteInt32(std::int32_t value) = 0;
  virtual void WriteInt64(std::int64_t value) = 0;
  virtual void WriteFloat(float value) = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteString(std::string_view value) = 0;
  virtual void WriteBytes(std::span<const std::uint8_t> value) = 0;
  // Null and dead objects may be written; the sink decides (Lua pushes nil).
  virtual void WriteObject(Object* object) = 0;
  // The same for an object the caller holds a reference to while writing
  // (a Ref result), which lets a sink tell that nothing else may hold it.
  virtual void WriteHeldObject(Object* object) { WriteObject(object); }
  virtual void WriteEnum(const void* enumKey, std::int32_t value) = 0;
  // `value` points to the engine math type of `kind`.
  virtual void WriteMath(ValueKind kind, const void* value) = 0;
  // `items` writes exactly `count` values into the writer it is given.
  virtual void WriteList(const ValueType& elementType, std::size_t count,
                         FunctionRef<void(ResultWriter& items)> items) = 0;
  // `entries` writes exactly `count` pairs into the writer it is given: a
  // key (string or integer), then its value.
  virtual void WriteMap(const ValueType& mapType, std::size_t count,
                        FunctionRef<void(ResultWriter& entries)> entries) = 0;
  // Null writes nil (a host-side callable has no script form).
  virtual void WriteCallback(ScriptCallable* callable) = 0;
  // Writes a dynamic value by dispatching on its kind.
  virtual void WriteValue(const Value& value);

  virtual void Error(std::string_view message) = 0;
  // True once Error() was reported, also from inside a nested list or map
  // (a key a table cannot hold): thunks then answer false though the host
  // call itself went well.
  virtual bool failed() const noexcept = 0;
};

}  // namespace engine
