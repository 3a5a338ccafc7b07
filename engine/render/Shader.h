#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector4.h"

namespace engine {

// What a shader property holds; materials and property blocks set them by name.
enum class ShaderPropertyType { Float = 0, Color = 1, Vector = 2, Texture = 3 };

// A property and what it reads when neither the material nor a property
// block sets it (x alone for floats; unset textures read white).
struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 defaultValue;
};

// A named GLSL ES 3.00 program: vertex and fragment source plus the
// properties it reads. Shaders are found by name (Find); the renderer
// compiles each once, on first use.
//
// The sprite vertex stream gives every shader the attributes `a_position`
// (vec3, world space), `a_uv` (vec2) and `a_color` (vec4, the renderer's
// tint), and the uniform `u_viewProjection` (mat4). Each property is a
// uniform of its own name: float, vec4 (colours and vectors) or sampler2D.
// "_MainTex" is the sprite's texture unless a property block sets one.
class Shader : public Object {
  ENGINE_OBJECT(Shader, Object)

 public:
  static constexpr const char* kSpriteDefault = "Sprites/Default";

  Shader() = default;
  Shader(std::string name, std::string vertexSource, std::string fragmentSource,
         std::vector<ShaderProperty> properties);

  const std::string& vertexSource() const noexcept { return vertexSource_; }
  const std::string& fragmentSource() const noexcept { return fragmentSource_; }
  const std::vector<ShaderProperty>& properties() const noexcept { return properties_; }
  bool HasProperty(std::string_view name) const;

  // The shader registered under `name` (the built-in ones are always there);
  // null when none is.
  static Shader* Find(std::string_view name);
  // Find(name), or the standard sprite shader with one warning per unknown
  // name ("" names the standard shader without a warning).
  static Shader* FindOrDefault(std::string_view name);
  static Shader* spriteDefault();
  // Adds or replaces the shader of the same name (effect shaders register
  // here). Replacing a built-in is refused.
  static bool Register(Ref<Shader> shader);
  // Grows with every Register, so cached lookups know to look again.
  static unsigned generation();

 private:
  std::string vertexSource_;
  std::string fragmentSource_;
  std::vector<ShaderProperty> properties_;
};

}  // namespace engine
