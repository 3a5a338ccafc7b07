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
class Shader;
}

namespace engine {

// A shader name plus named properties (floats, vectors and colours,
// textures): the values scripts and effects set ("_Color",
// "_AtlasPosition"). Colours and vectors share one table, as shader
// properties do.
class Material : public Object {
  ENGINE_OBJECT(Material, Object)

 public:
  Material() = default;
  explicit Material(std::string shaderName) : shaderName_(std::move(shaderName)) {}

  const std::string& shaderName() const noexcept { return shaderName_; }
  void setShaderName(std::string name) {
    shaderName_ = std::move(name);
    shaderGeneration_ = 0;
  }
  // The shader drawn with: the one named, or the standard sprite shader
  // (with one warning per unknown name). Cached until the name changes or a
  // shader is registered.
  Shader* shader() const;

  // "_Color", or white when unset.
  Color color() const { return HasVector("_Color") ? GetColor("_Color") : Color::white(); }
  void setColor(const Color& c) { SetColor("_Color", c); }

  bool HasProperty(std::string_view name) const;
  // Unset properties read 0, zero vectors, transparent black, null.
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  int GetInt(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  Vector4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& value);
  Texture* GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, Ref<Texture> texture);

  // A copy with its own property tables (renderer.material's instancing).
  Ref<Material> Clone() const;

 private:
  bool HasVector(std::string_view name) const { return vectors_.find(name) != vectors_.end(); }

  std::string shaderName_;
  mutable Shader* shader_ = nullptr;
  mutable unsigned shaderGeneration_ = 0;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Ref<Texture>, std::less<>> textures_;
};

}  // namespace engine
