#pragma once

#include <span>

#include "engine/reflect/ArgReader.h"
#include "engine/reflect/Value.h"

namespace engine {

// Reads arguments from an array of Values (by-name calls, field copies,
// host-to-script callback arguments, tests).
//
// Acceptance rules (the same ones the Lua layer follows for Lua values):
// numbers accept any number kind and enums (integers must be integral and in
// range); enums accept enums of the same enumeration and numbers; nil
// accepts objects, callbacks and variants; an object is accepted when its
// class is (or derives from) the required one; lists accept lists whose
// elements are all accepted; maps accept maps whose keys and values are all
// accepted, and lists as maps from 1..n when the keys are integers (an empty
// list is an empty map, as an empty Lua table is both); everything else
// needs the same kind.
class ValueArgReader final : public ArgReader {
 public:
  explicit ValueArgReader(std::span<const Value> values) : values_(values) {}

  int Count() const override { return static_cast<int>(values_.size()); }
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

  // The acceptance rule for one value, shared with the document loader.
  static bool ValueAccepts(const Value& value, const ValueType& type);

 private:
  static bool MapAccepts(const Value& value, const ValueType& type);

  const Value* At(int index) const {
    return index >= 0 && index < Count() ? &values_[static_cast<std::size_t>(index)] : nullptr;
  }
  std::span<const Value> values_;
};

}  // namespace engine
