/*
 * Gives derived loaders a place for one result object: they fill it through setAsset, and Dispose
 * empties it.
 */
#pragma once

#include "engine/core/Ref.h"
#include "host/assets/ResourceAsyncOperation.h"

namespace VeViruzirudo {

// An operation that ends holding one engine object.
class BaseAssetAsyncLoader : public ResourceAsyncOperation {
  ENGINE_OBJECT(BaseAssetAsyncLoader, ResourceAsyncOperation)

 public:
  // The raw pointer carries no reference; the loader's own asset_ does.
  engine::Object* asset() const noexcept { return asset_.get(); }
  void Dispose() override;

 protected:
  void setAsset(engine::Ref<engine::Object> asset) { asset_ = std::move(asset); }

 private:
  engine::Ref<engine::Object> asset_;
};

}  // namespace VeViruzirudo
