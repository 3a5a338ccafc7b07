#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {

// Per-renderer overrides of material properties: set on a block, handed to
// Renderer::SetPropertyBlock (which copies it), drawn over the material's
// values. A renderer with a block draws in a batch of its own.
class MaterialPropertyBlock : public Object {
  ENGINE_OBJECT(MaterialPropertyBlock, Object)

 public:
  MaterialPropertyBlock() = default;

  bool isEmpty() const noexcept { return floats_.empty() && vectors_.empty() && textures_.empty(); }
  void Clear();

  bool HasProperty(std::string_view name) const;
  // Unset properties read 0, zero vectors, transparent black, null.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  // Integers are kept as floats, as shader properties are.
  int GetInt(std::string_view name) const;
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  Vector4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Color GetColor(std::string_view name) const { return Color(GetVector(name)); }
  void SetColor(std::string_view name, const Color& value) { SetVector(name, {value.r, value.g, value.b, value.a}); }
  Texture* GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, Ref<Texture> texture);

  void CopyFrom(const MaterialPropertyBlock& other);

  const std::map<std::string, float, std::less<>>& floats() const noexcept { return floats_; }
  const std::map<std::string, Vector4, std::less<>>& vectors() const noexcept { return vectors_; }
  const std::map<std::string, Ref<Texture>, std::less<>>& textures() const noexcept { return textures_; }

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
};

}  // namespace engine
