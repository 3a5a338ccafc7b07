#pragma once

#include "engine/content/BundleRequestOptions.h"
#include "engine/core/Object.h"

namespace engine {

// A bundle location's data as scripts see it (Engine.BundleRequestOptions),
// read from ResourceLocation.Data; a copy, since the options are a value.
class ScriptBundleRequestOptions : public Object {
  ENGINE_OBJECT(ScriptBundleRequestOptions, Object)

 public:
  explicit ScriptBundleRequestOptions(BundleRequestOptions options) : options_(std::move(options)) {}

  const BundleRequestOptions& options() const noexcept { return options_; }

 private:
  BundleRequestOptions options_;
};

}  // namespace engine
