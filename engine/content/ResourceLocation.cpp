/*
 * Resolves a location's stored type name to an engine type and decides whether a request for some
 * type can be met by it.
 */
#include "engine/content/ResourceLocation.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

ResourceLocation::ResourceLocation(std::string internalId, std::string primaryKey, std::string resourceType,
                                   std::vector<ResourceLocationPtr> dependencies,
                                   std::optional<BundleRequestOptions> data)
    : internalId_(std::move(internalId)),
      primaryKey_(std::move(primaryKey)),
      resourceType_(std::move(resourceType)),
      dependencies_(std::move(dependencies)),
      data_(std::move(data)) {}

// Looked up on each call rather than stored, so the answer follows what is registered at that
// time.
TypeId ResourceLocation::ResourceType() const { return TypeIds::Find(resourceType_); }

bool ResourceLocation::Provides(TypeId requested) const {
  // Tested before the own type, so an untyped request accepts even a location whose type name is
  // not registered.
  if (requested == kNoType) return true;
  const TypeId own = ResourceType();
  if (own == kNoType) return false;
  if (TypeIds::IsA(own, requested)) return true;
  // An image can be asked for as a sprite cut from the whole texture.
  return own == Texture2D::StaticTypeId() && requested == Sprite::StaticTypeId();
}

}  // namespace engine
