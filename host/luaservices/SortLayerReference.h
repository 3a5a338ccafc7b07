#pragma once

#include <string>

#include "engine/core/Object.h"

namespace Corvane {

// A sorting layer chosen in a scene: its order and name. A record.
class SortLayerReference : public engine::Object {
  ENGINE_OBJECT(SortLayerReference, engine::Object)

 public:
  SortLayerReference() = default;

  int sortingLayerOrder = 0;
  std::string sortingLayerName = "Default";
};

}  // namespace Corvane
