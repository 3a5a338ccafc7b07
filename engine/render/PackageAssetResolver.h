#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Resolves texture and sprite addresses (SpriteAddress) against the files of
// one folder, normally an app package. What the field expects decides what
// the address gives: a Texture2D (or Texture) field gets the file's texture,
// a Sprite (or plain Object) field gets a sprite cut from it. Addresses that
// could leave the folder are refused. Each file is decoded once and shared;
// the same address answers the same sprite. Main thread only.
class PackageAssetResolver : public AssetResolver {
 public:
  explicit PackageAssetResolver(std::string root);
  ~PackageAssetResolver() override;
  // The unused-asset sweep refers to this object.
  PackageAssetResolver(const PackageAssetResolver&) = delete;
  PackageAssetResolver& operator=(const PackageAssetResolver&) = delete;

  Ref<Object> Resolve(std::string_view address, TypeId expected, std::string& error) override;

  // The typed forms; null with the reason in `error`.
  Ref<Texture2D> LoadTexture(std::string_view path, std::string& error);
  Ref<Sprite> LoadSprite(std::string_view address, std::string& error);

  const std::string& root() const noexcept { return root_; }
  // Drops the cached textures and sprites (objects in use stay alive).
  void ClearCache();
  // Drops the cached entries nobody else holds (UnusedAssets); answers how many.
  int DropUnused();

 private:
  std::string root_;
  std::map<std::string, Ref<Texture2D>, std::less<>> textures_;
  std::map<std::string, Ref<Sprite>, std::less<>> sprites_;
  std::uint64_t sweep_ = 0;
};

}  // namespace engine
