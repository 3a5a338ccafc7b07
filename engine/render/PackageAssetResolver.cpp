/*
 * Turns an address string into a texture or sprite read from one folder. Resolve picks the kind
 * from the expected type and passes the address to LoadTexture or LoadSprite, and a sprite that
 * names a file goes through LoadTexture too, so both share one decoded texture. Successful results
 * stay in two maps. Failures return null with a reason in error and are not cached, so a later
 * call tries again. DropUnused is called back by UnusedAssets between construction and
 * destruction.
 */
#include "engine/render/PackageAssetResolver.h"

#include <optional>
#include <vector>

#include "engine/core/UnusedAssets.h"
#include "engine/io/File.h"
#include "engine/io/Image.h"
#include "engine/io/Path.h"
#include "engine/render/SpriteAddress.h"

namespace engine {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool RectInside(const Rect& rect, const Texture2D& texture) {
  return rect.x + rect.width <= static_cast<float>(texture.width()) &&
         rect.y + rect.height <= static_cast<float>(texture.height());
}

}  // namespace

// The callback captures this. The maps are declared before sweep_, so they are already constructed
// when registration happens.
PackageAssetResolver::PackageAssetResolver(std::string root)
    : root_(std::move(root)), sweep_(UnusedAssets::Register([this] { return DropUnused(); })) {}

PackageAssetResolver::~PackageAssetResolver() { UnusedAssets::Unregister(sweep_); }

Ref<Object> PackageAssetResolver::Resolve(std::string_view address, TypeId expected, std::string& error) {
  // IsA asks whether a Sprite would fit the expected type. Sprite is tested first, so a type that
  // both kinds fit, such as Object, gets a sprite.
  const bool wantsSprite = TypeIds::IsA(Sprite::StaticTypeId(), expected);
  const bool wantsTexture = !wantsSprite && TypeIds::IsA(Texture2D::StaticTypeId(), expected);
  if (wantsSprite) return Ref<Object>(LoadSprite(address, error));
  if (wantsTexture) {
    if (address.find('#') != std::string_view::npos) {
      error = "texture address " + Quoted(address) + " carries sprite options";
      return nullptr;
    }
    return Ref<Object>(LoadTexture(address, error));
  }
  error = "no asset of type " + std::string(TypeIds::NameOf(expected)) + " at " + Quoted(address) +
          " (this folder holds textures and sprites)";
  return nullptr;
}

Ref<Texture2D> PackageAssetResolver::LoadTexture(std::string_view path, std::string& error) {
  // The path is checked before the cache is looked at, so a refused address fails the same way
  // whatever is loaded.
  const std::optional<std::string> file = Path::SafeJoin(root_, path);
  if (!file) {
    error = "address " + Quoted(path) + " is not a file name inside the package folder";
    return nullptr;
  }
  // Spellings that normalise to the same path share one entry and one decoded texture.
  const std::string key = Path::Normalize(path);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;

  std::vector<std::uint8_t> bytes;
  if (!File::TryReadAllBytes(*file, bytes)) {
    error = "no file at " + Quoted(path);
    return nullptr;
  }
  Image image = Image::Decode(bytes);
  if (image.empty()) {
    error = Quoted(path) + " is not a PNG or JPEG image";
    return nullptr;
  }
  Ref<Texture2D> texture = MakeRef<Texture2D>(std::move(image));
  texture->setName(Path::GetFileNameWithoutExtension(key));
  textures_.emplace(key, texture);
  return texture;
}

Ref<Sprite> PackageAssetResolver::LoadSprite(std::string_view address, std::string& error) {
  // The key here is the address text as given, options included. Two spellings of one sprite make
  // two sprites over the same texture.
  if (auto it = sprites_.find(address); it != sprites_.end()) return it->second;
  SpriteAddress parsed;
  if (!SpriteAddress::Parse(address, parsed, error)) {
    error = "sprite address " + Quoted(address) + ": " + error;
    return nullptr;
  }
  // An atlas address opens no file. The late-bound sprite is cached like the others, so repeated
  // requests get the same object.
  if (!parsed.atlasTag.empty()) {
    Ref<Sprite> waiting = Sprite::CreateLateBound(parsed.atlasTag, parsed.atlasSprite);
    sprites_.emplace(std::string(address), waiting);
    return waiting;
  }
  Ref<Texture2D> texture = LoadTexture(parsed.path, error);
  if (!texture) return nullptr;
  const Rect rect = parsed.rect.value_or(
      Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())));
  // A far edge exactly on the border passes: on a 64-wide texture, x 32 with width 32 gives 64 and
  // fits, while x 33 gives 65 and is refused.
  if (!RectInside(rect, *texture)) {
    error = "sprite address " + Quoted(address) + ": rect reaches outside the texture (" +
            std::to_string(texture->width()) + " x " + std::to_string(texture->height()) + ")";
    return nullptr;
  }
  Ref<Sprite> sprite = Sprite::Create(texture, rect, parsed.pivot, parsed.pixelsPerUnit, parsed.border);
  if (!sprite) {
    error = "sprite address " + Quoted(address) + ": the sprite could not be made";
    return nullptr;
  }
  sprite->setName(texture->name());
  sprites_.emplace(std::string(address), sprite);
  return sprite;
}

// After this the same address gives a new object, while holders of the old one keep theirs.
void PackageAssetResolver::ClearCache() {
  textures_.clear();
  sprites_.clear();
}

int PackageAssetResolver::DropUnused() {
  // Sprites first: an unused sprite still holds its texture.
  const auto drop = [](auto& cache) {
    // A count of 1 means the map's own reference is the last one.
    return static_cast<int>(std::erase_if(cache, [](const auto& entry) { return entry.second->RefCount() == 1; }));
  };
  const int sprites = drop(sprites_);
  return sprites + drop(textures_);
}

}  // namespace engine
