#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/reflect/FunctionRef.h"
#include "engine/reflect/ValueType.h"

namespace engine {

class ScriptCallable;
class Value;

// Source of the arguments of a bound call, read by position (0 is the first
// argument after `self`). The Lua layer implements it over the Lua stack,
// ValueArgReader over an array of Values. Every Read returns false when the
// argument is missing or does not convert; nothing is thrown.
//
// Reads must not allocate: strings and byte strings are views that stay
// valid until the call returns; math values are copied into the caller's
// struct (ReadMath's `out` points to the engine math type of `kind`).
class ArgReader {
 public:
  virtual ~ArgReader() = default;

  virtual int Count() const = 0;
  // The kind the argument has at its source (Nil when missing). For numbers a
  // source may answer Double even when the value is integral.
  virtual ValueKind KindAt(int index) const = 0;
  // True when the argument can be read as `type`; overload choice asks this
  // for every parameter of every candidate, so it must be cheap.
  virtual bool Accepts(int index, const ValueType& type) const = 0;

  virtual bool ReadBool(int index, bool& out) = 0;
  virtual bool ReadInt32(int index, std::int32_t& out) = 0;
  virtual bool ReadInt64(int index, std::int64_t& out) = 0;
  virtual bool ReadFloat(int index, float& out) = 0;
  virtual bool ReadDouble(int index, double& out) = 0;
  virtual bool ReadString(int index, std::string_view& out) = 0;
  virtual bool ReadBytes(int index, std::span<const std::uint8_t>& out) = 0;
  // Nil reads as nullptr (and succeeds); an object of another class fails.
  virtual bool ReadObject(int index, TypeId required, Object*& out) = 0;
  // `enumKey` identifies the enumeration (ValueType::cppKey).
  virtual bool ReadEnum(int index, const void* enumKey, std::int32_t& out) = 0;
  virtual bool ReadMath(int index, ValueKind kind, void* out) = 0;
  // Calls `visit` with a reader over the list's elements (element 0 first).
  // A long list may come in several runs, one call each, in order; a false
  // answer stops the read (and fails it).
  virtual bool ReadList(int index, const ValueType& elementType,
                        FunctionRef<bool(ArgReader& elements)> visit) = 0;
  // Calls `visit` with two readers of equal Count(): the map's keys and, at
  // the same positions, their values (in no particular order). A large map
  // may come in several runs, one call each; a false answer stops the read.
  // `mapType` is the map's own type (ValueType::MapOf).
  virtual bool ReadMap(int index, const ValueType& mapType,
                       FunctionRef<bool(ArgReader& keys, ArgReader& values)> visit) = 0;
  // Nil reads as an empty reference (and succeeds).
  virtual bool ReadCallback(int index, Ref<ScriptCallable>& out) = 0;
  virtual bool ReadValue(int index, Value& out) = 0;

  // What argument `index` is, for an error saying it is not `expected`: its
  // kind, or for a list or map the first entry at fault ("a table with
  // string at key \"b\"").
  virtual std::string DescribeMismatch(int index, const ValueType& expected) const;
};

}  // namespace engine
