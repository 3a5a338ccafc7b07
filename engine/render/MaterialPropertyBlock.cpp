/*
 * Holds one renderer's property overrides in the same three tables a material has, and reads unset
 * names as zero or null. Writes go through PutNamed, which overwrites an existing name in place.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <cmath>

#include "engine/render/NamedValues.h"

namespace engine {

void MaterialPropertyBlock::Clear() {
  floats_.clear();
  vectors_.clear();
  textures_.clear();
}

// Presence is what counts, not the value: a float set to 0 or a texture set to null still answers
// true.
bool MaterialPropertyBlock::HasProperty(std::string_view name) const {
  return floats_.find(name) != floats_.end() || vectors_.find(name) != vectors_.end() ||
         textures_.find(name) != textures_.end();
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it != floats_.end() ? it->second : 0.0f;
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float value) { PutNamed(floats_, name, value); }

// Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int MaterialPropertyBlock::GetInt(std::string_view name) const {
  return static_cast<int>(std::lround(GetFloat(name)));
}

Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
  auto it = vectors_.find(name);
  return it != vectors_.end() ? it->second : Vector4::zero();
}

void MaterialPropertyBlock::SetVector(std::string_view name, const Vector4& value) { PutNamed(vectors_, name, value); }

Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it != textures_.end() ? it->second.get() : nullptr;
}

void MaterialPropertyBlock::SetTexture(std::string_view name, Ref<Texture> texture) {
  PutNamed(textures_, name, std::move(texture));
}

// Replaces rather than merges: names set only in this block are gone afterwards.
void MaterialPropertyBlock::CopyFrom(const MaterialPropertyBlock& other) {
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
}

}  // namespace engine
