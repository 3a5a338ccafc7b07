#pragma once

#include <cstdint>

namespace LuaBindHelp::Framework {

// What a Variable holds: 0 to 5 an engine object, 6 to 13 a value encoded in its text.
enum class VariableType : std::int32_t {
  Object = 0,
  GameObject = 1,
  Component = 2,
  Text = 3,
  Image = 4,
  Button = 5,
  Boolean = 6,
  Integer = 7,
  Float = 8,
  String = 9,
  Color = 10,
  Vector2 = 11,
  Vector3 = 12,
  Vector4 = 13,
};

}  // namespace LuaBindHelp::Framework
