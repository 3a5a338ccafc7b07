#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "host/level/Option.h"

namespace Level::PropSelect {

// The stored prop rules of the levels, loaded by address. Registered under
// its plain name so catalogs and typed loads can name it.
class PropSelectScriptableObject : public engine::DataAsset {
  ENGINE_OBJECT(PropSelectScriptableObject, engine::DataAsset)

 public:
  PropSelectScriptableObject() = default;

  std::vector<engine::Ref<Option>> m_options;

 protected:
  void OnDeath() override { m_options.clear(); }
};

}  // namespace Level::PropSelect
