#pragma once

#include <map>
#include <string>

#include "engine/content/ContentBundle.h"
#include "engine/reflect/AssetResolver.h"

namespace engine {

// Resolves `{"asset": ...}` references of a template or data asset against
// the bundle it came from: the address is an entry path with optional sprite
// options (the SpriteAddress syntax), answered as a texture or a sprite as
// the field expects.
class BundleAssetResolver : public AssetResolver {
 public:
  explicit BundleAssetResolver(const ContentBundle& bundle) : bundle_(bundle) {}

  Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) override;

 private:
  const ContentBundle& bundle_;
  std::map<std::string, Ref<Object>, std::less<>> resolved_;
};

}  // namespace engine
