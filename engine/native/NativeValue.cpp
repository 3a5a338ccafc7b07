/*
 * Holds one native value as a kind tag plus the storage member that kind uses. A factory starts
 * from a null value, sets the tag and fills one member, so the members of the other kinds stay
 * zero or empty. The number readers compare the tag and never convert between kinds, not even
 * between integer widths: Int(5).AsLong() is 0.
 */
#include "engine/native/NativeValue.h"

#include <cstdio>
#include <utility>

namespace engine {

NativeValue NativeValue::Bool(bool value) {
  NativeValue made;
  made.type_ = NativeType::Bool;
  made.integer_ = value ? 1 : 0;
  return made;
}

NativeValue NativeValue::Byte(std::uint8_t value) {
  NativeValue made;
  made.type_ = NativeType::Byte;
  made.integer_ = value;
  return made;
}

NativeValue NativeValue::Int(std::int32_t value) {
  NativeValue made;
  made.type_ = NativeType::Int;
  made.integer_ = value;
  return made;
}

NativeValue NativeValue::Long(std::int64_t value) {
  NativeValue made;
  made.type_ = NativeType::Long;
  made.integer_ = value;
  return made;
}

NativeValue NativeValue::Float(float value) {
  NativeValue made;
  made.type_ = NativeType::Float;
  made.real_ = value;
  return made;
}

NativeValue NativeValue::Double(double value) {
  NativeValue made;
  made.type_ = NativeType::Double;
  made.real_ = value;
  return made;
}

// An empty string is still a String: isNull() is false for it, and ToString() gives an empty text
// where a null value gives "null".
NativeValue NativeValue::String(std::string value) {
  NativeValue made;
  made.type_ = NativeType::String;
  made.text_ = std::move(value);
  return made;
}

NativeValue NativeValue::Object(Ref<engine::Object> value) {
  NativeValue made;
  // A null object is a null value, whatever the caller's static type.
  if (!value) return made;
  made.type_ = NativeType::Object;
  made.object_ = std::move(value);
  return made;
}

bool NativeValue::AsBool() const { return type_ == NativeType::Bool && integer_ != 0; }
std::uint8_t NativeValue::AsByte() const {
  return type_ == NativeType::Byte ? static_cast<std::uint8_t>(integer_) : 0;
}
std::int32_t NativeValue::AsInt() const { return type_ == NativeType::Int ? static_cast<std::int32_t>(integer_) : 0; }
std::int64_t NativeValue::AsLong() const { return type_ == NativeType::Long ? integer_ : 0; }
// The float was widened to double when stored, which is exact, so narrowing it here gives the same
// number back.
float NativeValue::AsFloat() const { return type_ == NativeType::Float ? static_cast<float>(real_) : 0.0f; }
double NativeValue::AsDouble() const { return type_ == NativeType::Double ? real_ : 0.0; }

const std::string& NativeValue::AsString() const {
  // Empty for every other kind.
  return text_;
}

// Needs no tag check, because only Object() fills the reference. The pointer is borrowed and does
// not keep the object alive.
engine::Object* NativeValue::AsObject() const { return object_.get(); }

std::string NativeValue::ToString() const {
  switch (type()) {
    case NativeType::Void: return "null";
    case NativeType::Bool: return AsBool() ? "true" : "false";
    case NativeType::Byte: return std::to_string(AsByte());
    case NativeType::Int: return std::to_string(AsInt());
    case NativeType::Long: return std::to_string(AsLong());
    case NativeType::Float:
    case NativeType::Double: {
      char text[32];
      // Enough digits to read the same value back, no more.
      if (type() == NativeType::Float) {
        // 0.1f prints as 0.100000001, and the double 0.1 below as 0.10000000000000001. The longest
        // %.17g result has 24 characters, so it fits the 32 bytes with its terminator.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(AsFloat()));
      } else {
        std::snprintf(text, sizeof text, "%.17g", AsDouble());
      }
      return text;
    }
    case NativeType::String: return AsString();
    case NativeType::Object: {
      const engine::Object* object = AsObject();
      // Object() leaves a null reference tagged Void, which is why this case dereferences without
      // a check.
      return "<" + std::string(TypeIds::NameOf(object->GetTypeId())) + ">";
    }
  }
  return "?";
}

}  // namespace engine
