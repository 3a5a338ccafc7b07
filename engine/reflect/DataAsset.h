#pragma once

#include "engine/core/Object.h"

namespace engine {

// Base of data assets: objects that hold only serialised fields and live
// outside scenes (rule trees, curve sets, tracked events). Registered
// subclasses load from data asset documents and copy with Instantiate.
class DataAsset : public Object {
  ENGINE_OBJECT(DataAsset, Object)

 public:
  DataAsset() = default;
  ~DataAsset() override = default;

  // Called after a document or Instantiate has set the fields.
  virtual void OnAfterLoad() {}
};

}  // namespace engine
