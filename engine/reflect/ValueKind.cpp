/*
 * Gives each value kind a fixed display name; DescribeType falls back on these for kinds it has no
 * wording of its own for. The views point at string literals, so they stay valid for the whole
 * run.
 */
#include "engine/reflect/ValueKind.h"

namespace engine {

std::string_view KindName(ValueKind kind) noexcept {
  switch (kind) {
    case ValueKind::Nil: return "nil";
    case ValueKind::Bool: return "boolean";
    case ValueKind::Int32: return "int";
    case ValueKind::Int64: return "long";
    case ValueKind::Float: return "float";
    case ValueKind::Double: return "double";
    case ValueKind::String: return "string";
    case ValueKind::Bytes: return "bytes";
    case ValueKind::Object: return "object";
    case ValueKind::Enum: return "enum";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Vector4: return "Vector4";
    case ValueKind::Vector2Int: return "Vector2Int";
    case ValueKind::Vector3Int: return "Vector3Int";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Matrix4x4: return "Matrix4x4";
    case ValueKind::Bounds: return "Bounds";
    case ValueKind::Rect: return "Rect";
    case ValueKind::Color: return "Color";
    case ValueKind::Color32: return "Color32";
    case ValueKind::List: return "list";
    case ValueKind::Map: return "map";
    case ValueKind::Callback: return "function";
    case ValueKind::Variant: return "any";
  }
  // Every enumerator returns above, so only a number outside the enumeration ends here. Leaving
  // out a default lets compilers that check switches warn when a new kind has no name.
  return "?";
}

}  // namespace engine
