#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/TypeIds.h"

namespace engine {

// Resolves `{"asset": "address"}` references in documents. The content
// system plugs its own in; without one, asset references are errors.
class AssetResolver {
 public:
  virtual ~AssetResolver() = default;
  // The asset at `address`, which must be (or derive from) `expected`.
  // On failure returns null and says why in `error` ("no asset ...").
  virtual Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) = 0;
};

}  // namespace engine
