#pragma once

#include <cstdint>

namespace engine {

// Kinds of values crossing the native bridge. A call names the kind of
// result it expects, as a native method signature does; Void as a value
// kind means null (a null string or object).
enum class NativeType : std::uint8_t { Void, Bool, Byte, Int, Long, Float, Double, String, Object };

constexpr const char* NativeTypeName(NativeType type) {
  switch (type) {
    case NativeType::Void: return "void";
    case NativeType::Bool: return "bool";
    case NativeType::Byte: return "byte";
    case NativeType::Int: return "int";
    case NativeType::Long: return "long";
    case NativeType::Float: return "float";
    case NativeType::Double: return "double";
    case NativeType::String: return "string";
    case NativeType::Object: return "object";
  }
  return "?";
}

}  // namespace engine
