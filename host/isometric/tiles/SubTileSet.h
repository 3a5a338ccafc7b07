#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "engine/render/Sprite.h"
#include "host/movement/InGameDirection.h"

namespace Velmora::Isometric {

class IsoTile;
class TileSetSprites;

using Velmora::Util::InGameDirection;

// Set of each neighbour by direction: entry d - 1 holds the tile set of the
// neighbour in direction d (1 Right .. 8 RT); null for no neighbour or a
// neighbour without a set.
using TileSetNeighbours = std::array<TileSetSprites*, 8>;

// One rule family of a tile set against one outside set (its out field):
// classifies the eight neighbours, picks the piece that fits and puts it on
// the tile, either as a top sprite or as a copy of a prepared tile.
//
// Stored asset: a document of its own or written inline in a tile set's
// `subTiles`. The nine slot lists are indexed by direction: slot 0 is the
// centre piece, slots 1..8 the directions.
class SubTileSet : public engine::DataAsset {
  ENGINE_OBJECT(SubTileSet, engine::DataAsset)

 public:
  static constexpr int iFieldCount = 9;

  enum class Type : std::int32_t {
    Normal = 0,
    OneWay = 1,
    TwoWay = 2,
    ThreeWay = 3,
    Ex_3_Diagonal = 4,
    Ex_2_Diagonal_Together = 5,
    Ex_2_Diagonal_Apart_H = 6,
    Ex_2_Diagonal_Apart_V = 7,
    Ex_1_Diagonal = 8,
    Custom = 10,
  };

  enum class RelativeShape : std::int32_t { Sprite = 0, Tile = 1, Count = 2 };

  // How a neighbour relates to this family; the first that applies, in this order.
  enum class matchType : std::int32_t { Null = 0, BaseField = 1, OutField = 2, OtherField = 3 };

  // Entry d - 1 is the match of direction d.
  using MatchTable = std::array<matchType, 8>;

  // Fixed direction lists, in rule order.
  static constexpr std::array<InGameDirection, 8> AllDirections = {
      InGameDirection::Top,  InGameDirection::RT,   InGameDirection::Right, InGameDirection::RD,
      InGameDirection::Down, InGameDirection::LD,   InGameDirection::Left,  InGameDirection::LT};
  static constexpr std::array<InGameDirection, 4> CrossDirections = {
      InGameDirection::Top, InGameDirection::Right, InGameDirection::Down, InGameDirection::Left};
  static constexpr std::array<InGameDirection, 4> DiagonalDirections = {
      InGameDirection::LT, InGameDirection::RT, InGameDirection::RD, InGameDirection::LD};

  SubTileSet();
  ~SubTileSet() override;

  // Serialised fields (names as stored).
  // The sets a family refers to (outField, CustomOutField, parent) are not
  // owned by it: they own their families, and a family pointing back must
  // not keep them alive. Whoever loads the sets keeps them (TileSetLibrary).
  Type tileSetType = Type::Normal;
  TileSetSprites* outField = nullptr;
  std::vector<RelativeShape> FieldTypes;
  std::vector<engine::Ref<engine::Sprite>> DirectionalSprites;
  std::vector<engine::Ref<IsoTile>> DirectionalTiles;
  std::vector<TileSetSprites*> CustomOutField;
  TileSetSprites* parent = nullptr;
  int iPriority = 0;
  bool bAllowNullOutField = true;

  TileSetSprites* OutField() const noexcept { return outField; }

  // The result code for a neighbour table: a slot (0..8), `OutField`,
  // `ParentField` or `None`.
  InGameDirection FindProperDir(const TileSetNeighbours& tilesetSprites) const;
  // Direction -> how that neighbour's set relates to this family.
  MatchTable ConvertNeighbourInfo(const TileSetNeighbours& tilesetSprites) const;
  // The candidate pieces for a match table, in rule order (the first one is
  // the family's answer). Empty when nothing fits.
  std::vector<InGameDirection> CollectCandidates(const MatchTable& m) const;
  // Turns a candidate into the result code (pieces that look like the plain
  // parent set, mirrored ends that keep the current look).
  InGameDirection GetDirectionalSprite_withTileSetSprites(InGameDirection d) const;

  bool IsRelative(const TileSetSprites* compareWith) const;

  // Puts the piece of result code `outDir` on the target; false when the
  // code is no slot or the slot's shape is unknown.
  bool ApplyShape(IsoTile* target, InGameDirection outDir, bool bNullable, bool bUndoable,
                  std::string_view UndoName) const;

  // Editor conveniences.
  engine::Sprite* GetParentBaseSprite() const;
  void InitBaseSprite();
  void UpdateName();

  // Slot reads that tolerate short lists (a missing entry reads as empty).
  RelativeShape FieldTypeAt(int slot) const;
  engine::Sprite* DirectionalSpriteAt(int slot) const;
  IsoTile* DirectionalTileAt(int slot) const;
  TileSetSprites* CustomOutFieldAt(int slot) const;

  // Pads every slot list to nine entries (documents may list fewer) and
  // drops entries past the ninth with a warning.
  void OnAfterLoad() override;

  // The stored name of a type ("Normal", ...); the number for other values.
  static std::string TypeName(Type type);
};

}  // namespace Velmora::Isometric
