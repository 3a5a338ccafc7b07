#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "host/level/OptionLeaf.h"
#include "host/level/SerializationNode.h"

namespace Level::PropSelect {

// One prop rule: the prop, where it applies and its conditions. A record.
class Option : public engine::Object {
  ENGINE_OBJECT(Level::PropSelect::Option, engine::Object)

 public:
  Option() = default;

  OptionLeaf leaf = OptionLeaf::None;
  std::string desc = "new item";
  std::int32_t level = 0;
  std::int32_t move = 0;
  std::int32_t eleID = 0;
  std::vector<engine::Ref<SerializationNode>> nodeList;

 protected:
  void OnDeath() override { nodeList.clear(); }
};

}  // namespace Level::PropSelect
