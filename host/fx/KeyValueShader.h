#pragma once

#include <string>

#include "engine/core/Object.h"

// One entry of the shader directory. Shaders are named as materials name
// them (engine::Material::shaderName); an empty name is no shader.
class KeyValueShader : public engine::Object {
  ENGINE_OBJECT(KeyValueShader, engine::Object)

 public:
  KeyValueShader() = default;
  KeyValueShader(std::string keyName, std::string shaderName)
      : key(std::move(keyName)), shader(std::move(shaderName)) {}

  std::string key;
  std::string shader;
};
