#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/native/NativeType.h"

namespace engine {

// One argument or result of a native call: null, a number of one native
// width, a string or an engine object (a native object handle, or a host
// object the native side calls back, such as a message callback).
class NativeValue {
 public:
  NativeValue() = default;
  static NativeValue Bool(bool value);
  static NativeValue Byte(std::uint8_t value);
  static NativeValue Int(std::int32_t value);
  static NativeValue Long(std::int64_t value);
  static NativeValue Float(float value);
  static NativeValue Double(double value);
  static NativeValue String(std::string value);
  static NativeValue Object(Ref<engine::Object> value);

  NativeType type() const { return type_; }
  bool isNull() const { return type_ == NativeType::Void; }

  // The value as the kind asked for; the kind's zero (false, 0, "", null)
  // when the value holds another kind.
  bool AsBool() const;
  std::uint8_t AsByte() const;
  std::int32_t AsInt() const;
  std::int64_t AsLong() const;
  float AsFloat() const;
  double AsDouble() const;
  const std::string& AsString() const;
  engine::Object* AsObject() const;

  // Readable form for logs and the desktop side's call journal.
  std::string ToString() const;

 private:
  // Plain members rather than a variant: every one is always initialised,
  // which keeps GCC's maybe-uninitialized analysis quiet under sanitizers.
  NativeType type_ = NativeType::Void;
  std::int64_t integer_ = 0;  // bool, byte, int, long
  double real_ = 0.0;         // float, double (a float survives the round trip)
  std::string text_;
  Ref<engine::Object> object_;
};

}  // namespace engine
