#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/render/PackageAssetResolver.h"
#include "host/isometric/tiles/TileSetSprites.h"

namespace engine {
class TypeRegistry;
}

namespace Velmora::Isometric {

// Loads tile sets from the JSON documents of one folder. Sets refer to each
// other in cycles (grass reacts to water, water to grass), which plain
// document loading cannot close: a set asked for while loading is handed out
// as an empty shell at once and filled when its own document has loaded, so
// every reference to an address is the same object.
//
// It also serves as the asset resolver of map scenes: a set a scene names is
// loaded on the spot with everything it reaches.
//
// Addresses are paths inside the folder: tile sets and standalone families
// are data asset documents, prepared tiles ("DirectionalTiles") template
// documents whose root carries the tile; sprites go to the package sprite
// resolver of the same folder.
class TileSetLibrary : public engine::AssetResolver {
 public:
  TileSetLibrary(std::string folder, const engine::TypeRegistry& registry);
  ~TileSetLibrary() override;

  // The tile set at `address` with everything it reaches; null with the
  // reason in `error` when a document is missing or malformed (nothing
  // from that load is kept).
  engine::Ref<TileSetSprites> Load(std::string_view address, std::string* error);

  engine::Ref<engine::Object> Resolve(std::string_view address, engine::TypeId expected,
                                      std::string& error) override;

 private:
  bool ReadDocument(std::string_view address, std::string& text, std::string& error) const;
  engine::Ref<engine::Object> LoadFamily(std::string_view address, std::string& error);
  engine::Ref<engine::Object> LoadPreparedTile(std::string_view address, std::string& error);
  bool FillPending(std::string& error);
  void ForgetThisLoad();

  std::string folder_;
  const engine::TypeRegistry& registry_;
  engine::PackageAssetResolver sprites_;
  std::unordered_map<std::string, engine::Ref<TileSetSprites>> sets_;
  std::unordered_map<std::string, engine::Ref<SubTileSet>> families_;
  std::unordered_map<std::string, engine::Ref<engine::GameObject>> templates_;
  int loading_ = 0;                          // > 0 while Load runs
  std::deque<std::string> pending_;          // shells handed out, documents not yet read
  // Entries made by the current Load, forgotten again when it fails.
  std::vector<std::string> setsThisLoad_;
  std::vector<std::string> familiesThisLoad_;
  std::vector<std::string> templatesThisLoad_;
};

}  // namespace Velmora::Isometric
