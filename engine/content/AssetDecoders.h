#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/content/ContentBundle.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/Ref.h"

namespace engine {

// Turns a location's bytes in its bundle into an engine object, by the
// location's type name. Built in: TextAsset, Texture2D, Sprite, GameObject
// (templates), Material, and every registered data asset class. Later
// folders register the types they add (audio clips, atlases, clips).
class AssetDecoders {
 public:
  // Null with the reason in `error`.
  using Decoder = std::function<Ref<Object>(const ResourceLocation&, const ContentBundle&, std::string& error)>;

  static AssetDecoders& instance();

  void Register(std::string typeName, Decoder decoder);
  bool Has(std::string_view typeName) const;
  // `requested` (kNoType: the location's own type) decides a texture's form:
  // asked for as a sprite it comes cut as one.
  Ref<Object> Decode(const ResourceLocation& location, TypeId requested, const ContentBundle& bundle,
                     std::string& error) const;

  // Entry path of an internal id ("a/b.png#ppu=64" -> "a/b.png").
  static std::string EntryPath(std::string_view internalId);

 private:
  AssetDecoders();
  std::map<std::string, Decoder, std::less<>> decoders_;
};

}  // namespace engine
