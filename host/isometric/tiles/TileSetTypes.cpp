/*
 * Describes the tile-set classes to the reflection registry, which serves both document loading
 * and script calls. Entries marked serialized are the stored fields; the properties and methods
 * around them form the script surface. Where a C++ signature uses a fixed-size table, a small
 * lambda converts it from or to a list and then calls the real method, so the rules themselves
 * stay in SubTileSet and TileSetSprites.
 */
#include "host/isometric/tiles/TileSetTypes.h"

#include <string_view>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/SubTileSet.h"
#include "host/isometric/tiles/TileSetSprites.h"

namespace Velmora::Isometric {
namespace {

// Both classes are registered under this one module name, so changing it moves them together.
constexpr const char* kModule = "Velmora.Isometric";

// Scripts pass the neighbour table as a list in direction order (1 Right .. 8 RT).
TileSetNeighbours ToNeighbours(const std::vector<TileSetSprites*>& list) {
  // The braces clear the table first, so directions missing from a short list count as having no
  // neighbour. A list of three fills slots 0 to 2, which are directions 1 to 3, and leaves the
  // other slots null. Entries beyond the table's size are ignored.
  TileSetNeighbours table{};
  for (std::size_t i = 0; i < table.size() && i < list.size(); ++i) table[i] = list[i];
  return table;
}

// The length N is deduced from the argument, so one helper serves direction arrays of different
// sizes. The result is a copy, and changing it does not affect the constants in SubTileSet.
template <std::size_t N>
std::vector<InGameDirection> ToList(const std::array<InGameDirection, N>& dirs) {
  return {dirs.begin(), dirs.end()};
}

// Registers the rule family with its enumerations, stored fields and script calls. outField and
// parent refer to TileSetSprites, while that class lists SubTileSet in subTiles, so the two
// descriptions depend on each other.
void RegisterSubTileSet(engine::TypeRegistry& r) {
  // Enumerator numbers are written out by hand and do not follow list position: Custom is the
  // tenth Type entry but has the value 10, because 9 is skipped. A new entry needs its own
  // explicit number, and existing numbers should stay in step with the C++ enumeration.
  r.Class<SubTileSet>(kModule, "SubTileSet",
                      {.doc = "One rule family of a tile set against one outside set", .isRecord = true})
      .Enum<SubTileSet::Type>("Type", {{"Normal", 0},
                                       {"OneWay", 1},
                                       {"TwoWay", 2},
                                       {"ThreeWay", 3},
                                       {"Ex_3_Diagonal", 4},
                                       {"Ex_2_Diagonal_Together", 5},
                                       {"Ex_2_Diagonal_Apart_H", 6},
                                       {"Ex_2_Diagonal_Apart_V", 7},
                                       {"Ex_1_Diagonal", 8},
                                       {"Custom", 10}})
      .Enum<SubTileSet::RelativeShape>("RelativeShape", {{"Sprite", 0}, {"Tile", 1}, {"Count", 2}})
      .Enum<SubTileSet::matchType>("matchType", {{"Null", 0}, {"BaseField", 1}, {"OutField", 2}, {"OtherField", 3}})
      .Property<[]() { return SubTileSet::iFieldCount; }>("iFieldCount", {.doc = "Slots per family: 0 centre, 1..8 directions"})
      .Property<[]() { return ToList(SubTileSet::AllDirections); }>("AllDirections")
      .Property<[]() { return ToList(SubTileSet::CrossDirections); }>("CrossDirections")
      .Property<[]() { return ToList(SubTileSet::DiagonalDirections); }>("DiagonalDirections")
      .Field<&SubTileSet::tileSetType>("tileSetType", {.doc = "Which rule family applies", .serialized = true})
      .Field<&SubTileSet::outField>("outField", {.doc = "The outside set this family reacts to", .serialized = true})
      .Field<&SubTileSet::FieldTypes>("FieldTypes", {.doc = "Per slot: swap the top sprite or copy a prepared tile",
                                                     .serialized = true})
      .Field<&SubTileSet::DirectionalSprites>("DirectionalSprites", {.doc = "Per-slot sprites", .serialized = true})
      .Field<&SubTileSet::DirectionalTiles>("DirectionalTiles",
                                            {.doc = "Per-slot prepared tiles (without a tile set)", .serialized = true})
      .Field<&SubTileSet::CustomOutField>("CustomOutField",
                                          {.doc = "Expected neighbour set per direction slot (Custom)", .serialized = true})
      .Field<&SubTileSet::parent>("parent", {.doc = "The set that owns this family", .serialized = true})
      .Field<&SubTileSet::iPriority>("iPriority", {.doc = "Higher wins when several families fit", .serialized = true})
      .Field<&SubTileSet::bAllowNullOutField>(
          "bAllowNullOutField", {.doc = "An empty neighbour may stand in where the rules allow it", .serialized = true})
      .Property<&SubTileSet::OutField>("OutField")
      .Property<&SubTileSet::GetParentBaseSprite>("GetParentBaseSprite")
      .Method<[](SubTileSet& s, std::vector<TileSetSprites*> neighbours) {
        // The list is converted on each call, so a script may pass fewer entries than there are
        // directions; the missing ones are treated as empty neighbours.
        return s.FindProperDir(ToNeighbours(neighbours));
      }>("FindProperDir", {.doc = "Result code for a neighbour list in direction order (Right .. RT)"})
      .Method<[](SubTileSet& s, std::vector<TileSetSprites*> neighbours) {
        // The match table keeps the order of the input, so index 0 of the returned list describes
        // direction 1 and index 7 describes direction 8.
        const SubTileSet::MatchTable m = s.ConvertNeighbourInfo(ToNeighbours(neighbours));
        // The table is a local fixed-size array, so its values are copied into a list that the
        // caller owns.
        return std::vector<SubTileSet::matchType>(m.begin(), m.end());
      }>("ConvertNeighbourInfo")
      .Method<&SubTileSet::IsRelative>("IsRelative")
      .Method<&SubTileSet::ApplyShape>("ApplyShape")
      .Method<&SubTileSet::InitBaseSprite>("InitBaseSprite")
      .Method<&SubTileSet::UpdateName>("UpdateName");
}

// Contain and Erase each exist for a set and for a family, so a bare member pointer would be
// ambiguous; the static_cast names the wanted overload. Both overloads share one script name and
// are told apart by argument type. Get and Add have a single form and need no cast. TakeOver is
// left out, because only the library's loading may move one set's content into another.
void RegisterTileSetSprites(engine::TypeRegistry& r) {
  r.Class<TileSetSprites>(kModule, "TileSetSprites", {.doc = "A tile set: its plain sprite and its rule families"})
      .Field<&TileSetSprites::baseSprite>("baseSprite", {.doc = "The set's plain top sprite", .serialized = true})
      .Field<&TileSetSprites::subTiles>("subTiles", {.doc = "Rule families, in priority-tie order", .serialized = true})
      .Field<&TileSetSprites::iLastIndex>("iLastIndex", {.doc = "Index used by the editor", .serialized = true})
      .Property<&TileSetSprites::LookupedSubTileSet>("LookupedSubTileSet")
      .Method<[](TileSetSprites& t, IsoTile* target, std::vector<TileSetSprites*> neighbours, bool bRecordForUndo,
                 std::string_view undoName) {
        // All four arguments are passed on explicitly, because the lambda does not carry over the
        // C++ defaults for bRecordForUndo and undoName. The result is that of Apply, so false can
        // also mean that the tile fell back to its plain sprite.
        return t.Apply(target, ToNeighbours(neighbours), bRecordForUndo, undoName);
      }>("Apply", {.doc = "Chooses and applies the piece for a neighbour list in direction order (Right .. RT)"})
      .Method<&TileSetSprites::IsRelative>("IsRelative")
      .Method<static_cast<bool (TileSetSprites::*)(const TileSetSprites*) const>(&TileSetSprites::Contain)>("Contain")
      .Method<static_cast<bool (TileSetSprites::*)(const SubTileSet*) const>(&TileSetSprites::Contain)>("Contain")
      .Method<&TileSetSprites::Get>("Get")
      .Method<static_cast<bool (TileSetSprites::*)(const SubTileSet*)>(&TileSetSprites::Erase)>("Erase")
      .Method<static_cast<bool (TileSetSprites::*)(const TileSetSprites*)>(&TileSetSprites::Erase)>("Erase")
      .Method<&TileSetSprites::Add>("Add", {.doc = "Editor only: answers nil at run time"});
}

}  // namespace

// Call this on the registry that is handed to TileSetLibrary before loading sets, since its
// document loaders work from that registry. The two classes mention each other in their fields, so
// whichever is registered first refers to one that is not there yet.
void RegisterTileSetTypes(engine::TypeRegistry& registry) {
  RegisterSubTileSet(registry);
  RegisterTileSetSprites(registry);
}

}  // namespace Velmora::Isometric
