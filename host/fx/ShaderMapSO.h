#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "host/fx/KeyValueShader.h"

// The shader directory: names to shaders, loaded once at start-up. A
// shader is its name (engine::Material::shaderName); empty is no shader.
class ShaderMapSO : public engine::DataAsset {
  ENGINE_OBJECT(ShaderMapSO, engine::DataAsset)

 public:
  ShaderMapSO() = default;
  ~ShaderMapSO() override;

  // The directory loaded last (none at start).
  static ShaderMapSO* instance();
  static void setInstance(ShaderMapSO* value);

  // The shader under `name`; throws std::out_of_range for a name not in
  // the map (a script error through the binding).
  const std::string& getShader(std::string_view name) const;

  // Builds m_dict from m_keyValueArr (first pair of a key wins), logs each
  // pair and becomes the instance.
  void Refresh();
  void OnAfterLoad() override { Refresh(); }

  std::vector<engine::Ref<KeyValueShader>> m_keyValueArr;
  std::unordered_map<std::string, std::string> m_dict;

 protected:
  void OnDeath() override;

 private:
  static engine::Ref<ShaderMapSO>& Current();
  void Add(const std::string& key, const std::string& shader);

  std::vector<std::string> order_;  // m_dict's keys in the order they were added
};
