/*
 * Holds the process-wide shader library, which maps names to shaders and is created with the
 * built-in sprite shader on first use. Lookups return raw pointers while the library keeps the
 * references. Registering a shader raises a generation counter, which callers compare to learn
 * that pointers they cached need looking up again.
 */
#include "engine/render/Shader.h"

#include <map>
#include <set>

#include "engine/core/Debug.h"

namespace engine {
namespace {

// GLSL ES requires the version directive on the very first line, so no newline may follow the
// opening parenthesis.
constexpr const char* kSpriteVertex = R"(#version 300 es
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Texel, vertex tint and _Color multiply per channel: 0.8 * 0.5 * 1 gives 0.4.
constexpr const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

struct Library {
  // The transparent comparator lets find() take a string_view without building a std::string.
  std::map<std::string, Ref<Shader>, std::less<>> shaders;
  std::set<std::string, std::less<>> warned;
  Shader* spriteDefault = nullptr;
  unsigned generation = 1;

  Library() {
    Ref<Shader> standard = MakeRef<Shader>(Shader::kSpriteDefault, kSpriteVertex, kSpriteFragment,
                                           std::vector<ShaderProperty>{{"_MainTex", ShaderPropertyType::Texture, {}},
                                                                       {"_Color", ShaderPropertyType::Color, {1, 1, 1, 1}}});
    // Taken before the move below empties the Ref. The raw pointer stays valid because Register
    // refuses to replace this entry.
    spriteDefault = standard.get();
    shaders.emplace(Shader::kSpriteDefault, std::move(standard));
  }
};

Library& Shaders() {
  static Library library;
  return library;
}

}  // namespace

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource,
               std::vector<ShaderProperty> properties)
    : Object(std::move(name)),
      vertexSource_(std::move(vertexSource)),
      fragmentSource_(std::move(fragmentSource)),
      properties_(std::move(properties)) {}

bool Shader::HasProperty(std::string_view name) const {
  for (const ShaderProperty& p : properties_)
    if (p.name == name) return true;
  return false;
}

Shader* Shader::Find(std::string_view name) {
  Library& library = Shaders();
  auto it = library.shaders.find(name);
  return it != library.shaders.end() ? it->second.get() : nullptr;
}

Shader* Shader::FindOrDefault(std::string_view name) {
  Library& library = Shaders();
  if (name.empty()) return library.spriteDefault;
  if (Shader* found = Find(name)) return found;
  // insert() reports true only for a name not yet in the set, so a shader missing on every frame
  // logs once.
  if (library.warned.insert(std::string(name)).second)
    Debug::LogWarning("Shader '" + std::string(name) + "' not found: drawing with " + kSpriteDefault);
  return library.spriteDefault;
}

unsigned Shader::generation() { return Shaders().generation; }

Shader* Shader::spriteDefault() { return Shaders().spriteDefault; }

bool Shader::Register(Ref<Shader> shader) {
  if (!shader || shader->name().empty()) return false;
  Library& library = Shaders();
  if (shader->name() == kSpriteDefault) {
    Debug::LogError(std::string("Shader.Register: the built-in shader ") + kSpriteDefault + " cannot be replaced");
    return false;
  }
  library.shaders[shader->name()] = std::move(shader);
  // Replacing an entry drops the library's reference to the old shader, so a pointer from an
  // earlier Find may dangle unless its holder checks this counter.
  ++library.generation;
  return true;
}

}  // namespace engine
