#pragma once

// Tile sets for the tile tests. A Custom family names the exact neighbour
// table it accepts, so a tile showing that family's piece proves which
// table the neighbour search built.

#include <array>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "host/movement/InGameDirection.h"
#include "tests/host/isometric/MapBuilder.h"

namespace Velmora::Isometric::test {

inline engine::Ref<TileSetSprites> MakeSet(const std::string& name) {
  engine::Ref<TileSetSprites> set = engine::MakeRef<TileSetSprites>();
  set->setName(name);
  set->baseSprite = MapBuilder::MakeSprite(name + "_base");
  return set;
}

// A family of `set` reacting to `outField` (any type; Custom takes `expected`).
inline engine::Ref<SubTileSet> AddFamily(TileSetSprites& set, TileSetSprites* outField, SubTileSet::Type type) {
  engine::Ref<SubTileSet> family = engine::MakeRef<SubTileSet>();
  family->tileSetType = type;
  family->outField = outField;
  family->parent = &set;
  set.subTiles.push_back(family);
  return family;
}

// Entry d - 1: the set expected in direction d (nullptr: no neighbour).
using ExpectedTable = std::array<TileSetSprites*, 8>;

// A Custom family accepting exactly `expected`; its centre piece is a sprite
// named `pieceName`, answered so the test can look for it.
inline engine::Ref<engine::Sprite> AddCustomPiece(TileSetSprites& set, TileSetSprites* outField,
                                                  const ExpectedTable& expected, const std::string& pieceName) {
  engine::Ref<SubTileSet> family = AddFamily(set, outField, SubTileSet::Type::Custom);
  for (int d = 1; d <= 8; ++d) family->CustomOutField[d] = expected[d - 1];
  engine::Ref<engine::Sprite> piece = MapBuilder::MakeSprite(pieceName);
  family->DirectionalSprites[0] = piece;
  return piece;
}

inline ExpectedTable Only(Velmora::Util::InGameDirection d, TileSetSprites* set) {
  ExpectedTable table{};
  table[static_cast<int>(d) - 1] = set;
  return table;
}

}  // namespace Velmora::Isometric::test
