/*
 * Loads an animation document and what it refers to from one bundle, then checks the document's
 * class against the catalog's type. Failures come back as null with the asset's key in the
 * message.
 */
#include "engine/content/AnimationAssetDecoder.h"

#include "engine/content/AssetDecoders.h"
#include "engine/content/ContentAssetResolver.h"

namespace engine {

Ref<Object> AnimationAssetDecoder::Decode(const ResourceLocation& location, const ContentBundle& bundle,
                                          std::string& error) {
  const std::string where = "asset " + location.PrimaryKey() + ": ";
  ContentAssetResolver resolver(bundle);
  std::string why;
  Ref<DataAsset> asset =
      resolver.LoadDocument(AssetDecoders::EntryPath(location.InternalId()), location.PrimaryKey(), why);
  if (!asset) {
    error = where + why;
    return nullptr;
  }
  const TypeId wanted = location.ResourceType();
  // With kNoType there is nothing to compare, so the document is accepted; otherwise a subclass of
  // the catalog type passes too.
  if (wanted != kNoType && !TypeIds::IsA(asset->GetTypeId(), wanted)) {
    error = where + "document holds a " + std::string(TypeIds::NameOf(asset->GetTypeId())) + ", the catalog says " +
            location.ResourceTypeName();
    return nullptr;
  }
  return asset;
}

}  // namespace engine
