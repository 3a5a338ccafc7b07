#pragma once

#include <string>

#include "engine/content/ContentBundle.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/Ref.h"

namespace engine {

// Clips, controllers and override controllers from bundles: data asset
// documents whose `{"asset": ...}` references (a state's clip, an override's
// base controller and clip pairs) are entries of the same bundle, read
// through one ContentAssetResolver so shared clips stay one object.
// Registered with AssetDecoders for the animation type names.
class AnimationAssetDecoder {
 public:
  // Null with "asset <key>: ..." in `error`, also when the document holds
  // another type than the catalog says.
  static Ref<Object> Decode(const ResourceLocation& location, const ContentBundle& bundle, std::string& error);
};

}  // namespace engine
