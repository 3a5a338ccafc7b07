#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/BundleRequestOptions.h"
#include "engine/core/TypeIds.h"

namespace engine {

class ResourceLocation;
using ResourceLocationPtr = std::shared_ptr<const ResourceLocation>;

// Where one resource comes from: its internal id (path inside a bundle, a
// file or a URL, before the internal-id transform), the key it is best known
// by, its type name, the locations it needs first (the bundles holding it),
// and for a bundle its request options. Immutable once built; locators share
// locations by pointer.
class ResourceLocation {
 public:
  // Type names are engine class names ("Sprite", "TextAsset", "GameObject",
  // "Scene", a data asset class) or "Bundle" / "Catalog" / "Settings".
  static constexpr const char* kBundleType = "Bundle";
  static constexpr const char* kSceneType = "Scene";

  ResourceLocation(std::string internalId, std::string primaryKey, std::string resourceType,
                   std::vector<ResourceLocationPtr> dependencies = {},
                   std::optional<BundleRequestOptions> data = std::nullopt);

  const std::string& InternalId() const noexcept { return internalId_; }
  const std::string& PrimaryKey() const noexcept { return primaryKey_; }
  const std::string& ResourceTypeName() const noexcept { return resourceType_; }
  // The registered engine type of that name; kNoType when none is registered.
  TypeId ResourceType() const;
  const std::vector<ResourceLocationPtr>& Dependencies() const noexcept { return dependencies_; }
  bool HasDependencies() const noexcept { return !dependencies_.empty(); }
  bool HasData() const noexcept { return data_.has_value(); }
  // The bundle options when this is a bundle's location; null otherwise.
  const BundleRequestOptions* BundleOptions() const noexcept { return data_ ? &*data_ : nullptr; }
  bool IsBundle() const noexcept { return resourceType_ == kBundleType; }
  bool IsScene() const noexcept { return resourceType_ == kSceneType; }

  // Whether a load of `requested` (kNoType: any) can be served by this location.
  bool Provides(TypeId requested) const;

 private:
  std::string internalId_;
  std::string primaryKey_;
  std::string resourceType_;
  std::vector<ResourceLocationPtr> dependencies_;
  std::optional<BundleRequestOptions> data_;
};

}  // namespace engine
