/*
 * Holds the non-template part of the call thunks: the empty argument source that property getters
 * run with, and the wording of errors for a bad `self` or argument. Both reporters only write to
 * the ResultWriter; the calling thunk must still return false itself.
 */
#include "engine/reflect/BindingThunks.h"

namespace engine::detail {
namespace {

// Reads nothing; getters are thunks with no script arguments.
class EmptyArgReader final : public ArgReader {
 public:
  int Count() const override { return 0; }
  // Nil is ArgReader's answer for a missing argument, and here every index is missing.
  ValueKind KindAt(int) const override { return ValueKind::Nil; }
  bool Accepts(int, const ValueType&) const override { return false; }
  bool ReadBool(int, bool&) override { return false; }
  bool ReadInt32(int, std::int32_t&) override { return false; }
  bool ReadInt64(int, std::int64_t&) override { return false; }
  bool ReadFloat(int, float&) override { return false; }
  bool ReadDouble(int, double&) override { return false; }
  bool ReadString(int, std::string_view&) override { return false; }
  bool ReadBytes(int, std::span<const std::uint8_t>&) override { return false; }
  bool ReadObject(int, TypeId, Object*&) override { return false; }
  bool ReadEnum(int, const void*, std::int32_t&) override { return false; }
  bool ReadMath(int, ValueKind, void*) override { return false; }
  bool ReadList(int, const ValueType&, FunctionRef<bool(ArgReader&)>) override { return false; }
  bool ReadMap(int, const ValueType&, FunctionRef<bool(ArgReader&, ArgReader&)>) override { return false; }
  bool ReadCallback(int, Ref<ScriptCallable>&) override { return false; }
  bool ReadValue(int, Value&) override { return false; }
};

}  // namespace

// One instance can serve every getter, nested calls included, because the reader has no state.
ArgReader& NoArguments() {
  static EmptyArgReader reader;
  return reader;
}

void ReportBadSelf(ResultWriter& out, Object* self, TypeId required) {
  std::string text = "expected ";
  text += TypeIds::NameOf(required);
  // Null must be tested first, since the later branches dereference `self`. A destroyed object is
  // reported as such even if its class is also wrong, so CheckSelf reaches the last branch only
  // with a live object of another class.
  if (self == nullptr) {
    text += " object, got nil";
  } else if (!self->IsAlive()) {
    text += " object, got a destroyed object";
  } else {
    text += " object, got ";
    text += TypeIds::NameOf(self->GetTypeId());
  }
  out.Error(text);
}

void ReportBadArgument(ResultWriter& out, int index, const ValueType& expected, const ArgReader& in) {
  // Indexes count from 0 but messages from 1: a failure at index 0 reads "bad argument #1".
  std::string text = "bad argument #" + std::to_string(index + 1) + ": expected " + DescribeType(expected) +
                     ", got " + in.DescribeMismatch(index, expected);
  out.Error(text);
}

}  // namespace engine::detail
