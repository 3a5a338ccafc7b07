/*
 * Stores a material's values in three name-keyed tables and looks up its shader by name on demand.
 * Integers pass through the float table and colours through the vector table, so a colour can be
 * read back as a vector under the same name.
 */
#include "engine/render/Material.h"

#include <cmath>

#include "engine/render/NamedValues.h"
#include "engine/render/Shader.h"

namespace engine {

// The cached pointer is reused while the stored generation equals Shader::generation().
// setShaderName stores 0 to make the two differ, which counts on the live generation not being 0.
Shader* Material::shader() const {
  if (shaderGeneration_ != Shader::generation()) {
    shader_ = Shader::FindOrDefault(shaderName_);
    shaderGeneration_ = Shader::generation();
  }
  return shader_;
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.find(name) != floats_.end() || HasVector(name) || textures_.find(name) != textures_.end();
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) { PutNamed(floats_, name, value); }

// Integers are stored as floats, as shader properties are.
int Material::GetInt(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }

// A float holds integers exactly only up to 2^24, so 16777217 reads back as 16777216.
void Material::SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }

Vector4 Material::GetVector(std::string_view name) const {
  auto it = vectors_.find(name);
  return it != vectors_.end() ? it->second : Vector4::zero();
}

void Material::SetVector(std::string_view name, const Vector4& value) { PutNamed(vectors_, name, value); }

Color Material::GetColor(std::string_view name) const { return Color(GetVector(name)); }

void Material::SetColor(std::string_view name, const Color& value) {
  SetVector(name, Vector4(value.r, value.g, value.b, value.a));
}

Texture* Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it != textures_.end() ? it->second.get() : nullptr;
}

void Material::SetTexture(std::string_view name, Ref<Texture> texture) { PutNamed(textures_, name, std::move(texture)); }

// The tables are copied but their texture entries are references, so both materials share the same
// textures.
Ref<Material> Material::Clone() const {
  Ref<Material> copy = MakeRef<Material>(shaderName_);
  copy->setName(name());
  copy->floats_ = floats_;
  copy->vectors_ = vectors_;
  copy->textures_ = textures_;
  return copy;
}

}  // namespace engine
