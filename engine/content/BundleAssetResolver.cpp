/*
 * Turns an asset address into a texture or sprite from one bundle and remembers it in `resolved_`,
 * so fields that repeat an address share one object. Failures are not remembered and are tried
 * again. The bundle is held by reference and must outlive the resolver.
 */
#include "engine/content/BundleAssetResolver.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteAddress.h"
#include "engine/render/Texture2D.h"

namespace engine {

Ref<Object> BundleAssetResolver::Resolve(std::string_view address, TypeId expected, std::string& error) {
  // A field of type Object would accept a texture too; it is excluded here, so it gets a sprite.
  const bool wantsTexture = TypeIds::IsA(Texture2D::StaticTypeId(), expected) && expected != Object::StaticTypeId();
  // The prefix keeps both kinds apart, as one address may be wanted as a texture by one field and
  // as a sprite by another.
  const std::string key = std::string(wantsTexture ? "t:" : "s:") + std::string(address);
  if (const auto found = resolved_.find(key); found != resolved_.end()) return found->second;
  SpriteAddress parsed;
  if (!SpriteAddress::Parse(address, parsed, error)) return nullptr;
  if (!parsed.atlasTag.empty()) {
    if (wantsTexture) {
      error = "asset " + std::string(address) + ": an atlas sprite is not a texture";
      return nullptr;
    }
    // Atlas sprites are made from tag and name alone, without reading the bundle.
    return resolved_[key] = Sprite::CreateLateBound(parsed.atlasTag, parsed.atlasSprite);
  }
  std::vector<std::uint8_t> bytes;
  if (!bundle_.Read(parsed.path, bytes, error)) {
    error = "no asset " + std::string(address) + " in bundle " + bundle_.path();
    return nullptr;
  }
  Ref<Texture2D> texture(new Texture2D());
  if (!texture->LoadImage(bytes)) {
    error = "asset " + parsed.path + " is not a PNG or JPEG image";
    return nullptr;
  }
  Ref<Object> result;
  if (wantsTexture) {
    result = texture;
  } else {
    const Rect rect = parsed.rect.value_or(
        Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())));
    result = Sprite::Create(texture, rect, parsed.pivot, parsed.pixelsPerUnit, parsed.border);
    if (!result) {
      error = "asset " + std::string(address) + ": sprite rectangle outside the texture";
      return nullptr;
    }
  }
  resolved_[key] = result;
  return result;
}

}  // namespace engine
