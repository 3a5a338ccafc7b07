/*
 * Describes tiles, their sprite objects, tile bulks and the stack helpers to the reflection
 * registry. RegisterTileTypes runs one function per class, and each chains its entries onto a
 * single class description. Plain members are bound directly, while lambdas stand in for
 * overloads, for calls that leave out trailing arguments and for parameters that need conversion,
 * such as a raw pointer to a Ref. The lambdas hold no logic of their own, so behaviour changes
 * belong in the classes they call.
 */
#include "host/isometric/tiles/TileTypes.h"

#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/IsometricUtility.h"
#include "host/isometric/tiles/TileSetSprites.h"

namespace Velmora::Isometric {
namespace {

using engine::Vector3;
using Velmora::Util::InGameDirection;
using Type = Iso2DObject::Type;

// Shared by the four registrations below, so they end up in the same module.
constexpr const char* kModule = "Velmora.Isometric";

// Registers the sprite object and its Type enumeration. The depth shift appears twice on purpose
// of access: fDepthFudge is the stored field and is written directly, while FDepthFudge goes
// through setFDepthFudge, which also moves the sprite. Loading a document through the field
// therefore does not run the setter. Only the three entries marked serialized are stored; the rest
// are computed properties and calls.
void RegisterIso2DObject(engine::TypeRegistry& r) {
  r.Class<Iso2DObject>(kModule, "Iso2DObject")
      .Enum<Type>("Type", {{"Overlay", 0},
                           {"Obstacle", 1},
                           {"Side_Union", 2},
                           {"Side_X", 3},
                           {"Side_Y", 4},
                           {"Side_Z", 5},
                           {"Through", 6}})
      .Field<&Iso2DObject::bGroundOffsetMark>("bGroundOffsetMark", {.serialized = true})
      .Field<&Iso2DObject::fDepthFudge>("fDepthFudge",
                                        {.doc = "Depth shift along the view direction, world units", .serialized = true})
      .Field<&Iso2DObject::_Type>("_Type", {.doc = "Kind of sprite; 2..5 are the tile's faces", .serialized = true})
      .Property<&Iso2DObject::Tile>("Tile")
      .Property<&Iso2DObject::RC>("RC")
      .Property<&Iso2DObject::SC>("SC")
      .Property<&Iso2DObject::FDepthFudge, &Iso2DObject::setFDepthFudge>(
          "FDepthFudge", {.doc = "Setting it moves the sprite so its unshifted position stays"})
      .Property<&Iso2DObject::IsometricAngle>("IsometricAngle")
      .Property<&Iso2DObject::IsSideOfTile>("IsSideOfTile")
      .Property<&Iso2DObject::IsUnionSide>("IsUnionSide")
      .Property<&Iso2DObject::IsXYZSide>("IsXYZSide")
      .Property<&Iso2DObject::IsOverlay>("IsOverlay")
      .Property<&Iso2DObject::IsTileRCAttachment>("IsTileRCAttachment")
      .Property<&Iso2DObject::IsColliderAttachment>("IsColliderAttachment")
      .Property<&Iso2DObject::IsAttachment>("IsAttachment")
      .Method<&Iso2DObject::GetPosition_WithoutFudge>("GetPosition_WithoutFudge")
      .Method<&Iso2DObject::GetDestoryParentObject>("GetDestoryParentObject")
      .Method<&Iso2DObject::DestoryObject>("DestoryObject")
      .Method<[](Iso2DObject& o, engine::Sprite* s) { return o.ChangeSprite(engine::Ref<engine::Sprite>(s)); }>(
          "ChangeSprite", {.doc = "False when the renderer already shows the sprite"})
      .Method<[](Iso2DObject& o, engine::Sprite* s, bool keepScale, bool record, std::string_view undoName) {
        // The long form shares its script name with the short one above and differs in the number
        // of arguments. Both wrap the raw pointer in a Ref, which is what the C++ method takes,
        // and both return its result.
        return o.ChangeSprite(engine::Ref<engine::Sprite>(s), keepScale, record, undoName);
      }>("ChangeSprite");
}

// Registers the tile. _tileSetSprites is the stored field, while the tileSetSprites property
// writes through setTileSetSprites. Two things explain the many lambdas: a pointer to an
// overloaded function is ambiguous, and a function pointer carries no default arguments. A shorter
// script call therefore needs its own entry, as with GetSideObjects with and without a list of
// types.
void RegisterIsoTile(engine::TypeRegistry& r) {
  // The GetBounds entry that takes types passes a span, which only views the list. That works
  // because the list outlives the call; the span must not be kept afterwards.
  r.Class<IsoTile>(kModule, "IsoTile")
      .Field<&IsoTile::bGlobalOption_AddAttachment>("bGlobalOption_AddAttachment")
      .Field<&IsoTile::_tileSetSprites>("_tileSetSprites",
                                        {.doc = "The tile set; none: no autotiling", .serialized = true})
      .Property<&IsoTile::tileSetSprites,
                [](IsoTile& t, TileSetSprites* s) { t.setTileSetSprites(engine::Ref<TileSetSprites>(s)); }>(
          "tileSetSprites")
      .Property<&IsoTile::coordinates>("coordinates")
      .Property<&IsoTile::Bulk>("Bulk")
      .Property<&IsoTile::sortingOrder>("sortingOrder")
      .Static<&IsoTile::Find>("Find", {.doc = "The tile on the object or below it (active only), else above it"})
      .Method<&IsoTile::GetSideObject>("GetSideObject")
      .Method<[](IsoTile& t) { return t.GetSideObjects(); }>("GetSideObjects")
      .Method<[](IsoTile& t, const std::vector<Type>& types) { return t.GetSideObjects(types); }>("GetSideObjects")
      .Method<[](IsoTile& t) { return t.GetBounds(); }>("GetBounds")
      .Method<[](IsoTile& t, const std::vector<Type>& types) { return t.GetBounds(std::span<const Type>(types)); }>(
          "GetBounds")
      .Method<&IsoTile::GetBounds_SideOnly>("GetBounds_SideOnly")
      .Method<[](IsoTile& t) { t.Update_SortingOrder(); }>("Update_SortingOrder")
      .Static<[](IsoTile* tile, bool selfOnly) { IsoTile::UpdateTileSet(tile, selfOnly); }>("UpdateTileSet")
      .Static<[](IsoTile* tile, bool selfOnly, bool record, std::string_view undoName) {
        // Neither UpdateTileSet entry returns anything to the script. The two-argument form above
        // leaves undo recording to the C++ defaults, while this one passes it on.
        IsoTile::UpdateTileSet(tile, selfOnly, record, undoName);
      }>("UpdateTileSet")
      .Method<&IsoTile::UpdateTileSet_LastNeighbours>("UpdateTileSet_LastNeighbours")
      .Method<&IsoTile::NextUpdateTileSprite>("NextUpdateTileSprite")
      .Static<[](IsoTile* tile, InGameDirection dir) { return IsoTile::FindNeighbourTile(tile, dir); }>(
          "FindNeighbourTile")
      .Static<[](IsoTile* tile, InGameDirection dir, int layerMask) {
        // Arguments are positional, so the two nulls fill the parameters that stand between the
        // direction and the layer mask. Scripts cannot set those two.
        return IsoTile::FindNeighbourTile(tile, dir, nullptr, nullptr, layerMask);
      }>("FindNeighbourTile")
      .Method<[](IsoTile& t, engine::Sprite* s, bool nullable) {
        // Exposes just the sprite and the nullable flag. The undo arguments that
        // TileSetSprites::Apply passes to the same method keep their defaults here, and no result
        // is returned.
        t.ChangeBaseSprite(engine::Ref<engine::Sprite>(s), nullable);
      }>("ChangeBaseSprite")
      .Method<[](IsoTile& t, TileSetSprites* s, bool selfOnly) {
        // Unlike ChangeBaseSprite above, this hands the method's result back to the script.
        return t.ChangeTileSet(engine::Ref<TileSetSprites>(s), selfOnly);
      }>("ChangeTileSet")
      .Method<&IsoTile::Flip>("Flip")
      .Method<&IsoTile::IsAccumulatedTile_Collider>("IsAccumulatedTile_Collider")
      .Method<&IsoTile::Clear_Attachment>("Clear_Attachment")
      .Method<[](IsoTile& t, IsoTile* from, bool body, bool child, bool keepColor) {
        // The four-argument form leaves undoable, undoName, basicallyClear and randomPosition at
        // their C++ defaults.
        t.Copycat(from, body, child, keepColor);
      }>("Copycat")
      .Method<[](IsoTile& t, IsoTile* from, bool body, bool child, bool keepColor, bool undoable,
                 std::string_view undoName, bool basicallyClear, bool randomPosition) {
        // The eight-argument form sets everything explicitly. Three of its last four values are
        // flags next to each other or around undoName, so a swapped pair would still compile; keep
        // the order equal to that of Copycat.
        t.Copycat(from, body, child, keepColor, undoable, undoName, basicallyClear, randomPosition);
      }>("Copycat")
      .Method<[](IsoTile& t, bool undoable) { t.LightRecivers_RemoveAll(undoable); }>("LightRecivers_RemoveAll",
                                                                                    {.doc = "No lighting yet"})
      .Method<&IsoTile::LightRecivers_UpdateAll>("LightRecivers_UpdateAll", {.doc = "No lighting yet"})
      .Static<&IsoTile::KeepOrKick>("KeepOrKick")
      .Static<[](const Vector3& center, const Vector3& halfExtents) {
        // GetTile_At_OverlapBox is offered with a centre and half extents, or with a Bounds value.
        // Each lambda fixes the overload through its parameter types.
        return IsoTile::GetTile_At_OverlapBox(center, halfExtents);
      }>("GetTile_At_OverlapBox")
      .Static<[](const engine::Bounds& bounds) { return IsoTile::GetTile_At_OverlapBox(bounds); }>(
          "GetTile_At_OverlapBox");
}

// Registers the bulk that groups tiles. It has no serialized entries, so only its coordinates
// property and its tile queries are exposed.
void RegisterIsoTileBulk(engine::TypeRegistry& r) {
  r.Class<IsoTileBulk>(kModule, "IsoTileBulk")
      .Property<&IsoTileBulk::coordinates>("coordinates")
      .Method<&IsoTileBulk::GetAllTiles>("GetAllTiles")
      .Method<[](IsoTileBulk& b, const Vector3& at) { return b.GetTiles_At(at); }>("GetTiles_At")
      .Method<[](IsoTileBulk& b, const Vector3& start, const Vector3& dir, bool continuously, bool applySize) {
        // Adds a direction and two flags to the single-position form above.
        // GetTiles_At_Continuously is bound by plain member pointer, so its full C++ parameter
        // list applies.
        return b.GetTiles_At(start, dir, continuously, applySize);
      }>("GetTiles_At")
      .Method<&IsoTileBulk::GetTiles_At_Continuously>("GetTiles_At_Continuously");
}

// Registers functions that belong to no object: each entry is Static and takes what it works on as
// arguments. They are bound by plain function pointers, so a default value in the C++ declaration
// is not visible to the registry. An overload added to one of these names would make its pointer
// ambiguous and call for a cast or a lambda.
void RegisterIsometricUtility(engine::TypeRegistry& r) {
  r.StaticClass<IsometricUtility>(kModule, "IsometricUtility", "Stack operations on tiles")
      .Static<&IsometricUtility::FindTop>("FindTop")
      .Static<&IsometricUtility::FindBottom>("FindBottom")
      .Static<&IsometricUtility::NextTile>("NextTile")
      .Static<&IsometricUtility::IsLastTile>("IsLastTile")
      .Static<&IsometricUtility::Duplicate>("Duplicate")
      .Static<&IsometricUtility::Extrude>("Extrude")
      .Static<&IsometricUtility::Press>("Press");
}

}  // namespace

// Iso2DObject goes first and brings the Type enumeration that IsoTile's GetSideObjects and
// GetBounds accept. TileSetSprites, the type behind a tile's _tileSetSprites field, is not
// registered here but by RegisterTileSetTypes, so tiles that name a set need both functions run on
// the same registry.
void RegisterTileTypes(engine::TypeRegistry& registry) {
  RegisterIso2DObject(registry);
  RegisterIsoTile(registry);
  RegisterIsoTileBulk(registry);
  RegisterIsometricUtility(registry);
}

}  // namespace Velmora::Isometric
