#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "engine/render/Sprite.h"
#include "host/isometric/tiles/SubTileSet.h"

namespace Velmora::Isometric {

class IsoTile;
class TileSetLibrary;

// One tile set (grass, water, road): its plain top sprite and its rule
// families against other sets, in priority-tie order. The tile-set update of
// a tile gathers the neighbour table and calls Apply; Apply decides what the
// tile becomes. Read-only at run time: authored, then loaded with the map.
class TileSetSprites : public engine::DataAsset {
  ENGINE_OBJECT(TileSetSprites, engine::DataAsset)

 public:
  TileSetSprites();
  ~TileSetSprites() override;

  // Serialised fields (names as stored).
  engine::Ref<engine::Sprite> baseSprite;
  std::vector<engine::Ref<SubTileSet>> subTiles;
  int iLastIndex = 0;

  // subTiles[iLastIndex] when in range, else null (the editor's pick).
  SubTileSet* LookupedSubTileSet() const;

  // Chooses the piece for `target` from its neighbours and applies it.
  // False when no family fits (the tile then shows baseSprite) or the
  // winning piece changes nothing.
  bool Apply(IsoTile* target, const TileSetNeighbours& neighbours, bool bRecordForUndo = false,
             std::string_view undoName = {});

  // True for this set itself, or when one of its families reacts to `_compareWith`.
  bool IsRelative(const TileSetSprites* _compareWith) const;

  bool Contain(const TileSetSprites* outfield) const;
  bool Contain(const SubTileSet* sub) const;
  // Families with that out field, in list order (empty: none).
  std::vector<engine::Ref<SubTileSet>> Get(const TileSetSprites* outfield) const;
  bool Erase(const SubTileSet* sub);
  bool Erase(const TileSetSprites* outfield);
  // Creating families is the map editor's job; at run time this answers null.
  SubTileSet* Add(const TileSetSprites* outfield, bool bAllowNullOutField);

  // Families written without a parent belong to this set; pads their slot lists.
  void OnAfterLoad() override;

 private:
  friend class TileSetLibrary;
  // Takes over the fields of a freshly loaded copy (cyclic loading fills a
  // shell that others already point at).
  void TakeOver(TileSetSprites& loaded);
};

}  // namespace Velmora::Isometric
