#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The kinds of value that cross the registry: into and out of bound calls,
// fields, JSON documents and by-name calls. Math value types are built-in
// kinds rather than registered classes so they convert without allocation.
enum class ValueKind : std::uint8_t {
  Nil,  // no value (void result, nil argument, null reference)
  Bool,
  Int32,
  Int64,
  Float,
  Double,
  String,
  Bytes,
  Object,  // engine::Object*, checked against a TypeId
  Enum,    // 32-bit value of a registered enumeration
  Vector2,
  Vector3,
  Vector4,
  Vector2Int,
  Vector3Int,
  Quaternion,
  Matrix4x4,
  Bounds,
  Rect,
  Color,
  Color32,
  List,      // ordered values of one element type
  Map,       // keys (string or integer) to values of one type
  Callback,  // a callable (script function or host callable)
  Variant,   // any of the above, decided at run time
};

std::string_view KindName(ValueKind kind) noexcept;

inline constexpr bool IsNumberKind(ValueKind kind) noexcept {
  return kind == ValueKind::Int32 || kind == ValueKind::Int64 || kind == ValueKind::Float ||
         kind == ValueKind::Double;
}

inline constexpr bool IsMathKind(ValueKind kind) noexcept {
  return kind >= ValueKind::Vector2 && kind <= ValueKind::Color32;
}

}  // namespace engine
