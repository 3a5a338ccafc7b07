#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "host/level/Option.h"

namespace Level::PropSelect {

// The prop rules outside a data asset, as the flat JSON form holds them
// (PropJsonFormat reads and writes it).
class PropJsonObj : public engine::Object {
  ENGINE_OBJECT(Level::PropSelect::PropJsonObj, engine::Object)

 public:
  PropJsonObj() = default;

  std::vector<engine::Ref<Option>> m_options;

 protected:
  void OnDeath() override { m_options.clear(); }
};

}  // namespace Level::PropSelect
