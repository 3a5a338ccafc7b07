/*
 * Binds the map classes and the direction enumeration to the engine's type registry, which gives
 * scripts their names and doc texts and marks the stored fields. RegisterMapTypes runs one helper
 * per group, and each helper describes its types in one chain of calls on the registry it
 * receives. Members are bound by pointer where a single signature is enough, and through small
 * lambdas where an overload has to be picked or default arguments filled in. The registered names
 * are plain strings, so renaming a C++ member does not rename what scripts see.
 */
#include "host/isometric/map/MapTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/InGameDirectionToVector.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/tiles/IsoTile.h"
#include "host/movement/InGameDirection.h"

namespace Velmora::Isometric {
namespace {

using engine::Vector3;
using Velmora::Util::InGameDirection;

// Shared by the classes below; the enumeration alone is registered under Velmora.Util, in line
// with its C++ namespace.
constexpr const char* kModule = "Velmora.Isometric";

// Registers the enumeration together with the helper class that turns its values into grid steps,
// since ToVector3 and ToInt take that type as their argument.
void RegisterInGameDirection(engine::TypeRegistry& r) {
  // Several names share one value: RD, RD_Move and DR_Move are all 2, so a number alone does not
  // tell which name was meant. Rotations are the negated directions, from Right 1 and Right_Rotate
  // -1 to RT 8 and RT_Rotate -8. The table is written by hand, so a change to the C++ enumeration
  // has to be repeated here.
  r.Enum<InGameDirection>("Velmora.Util", "InGameDirection",
                          {{"BaseField", 0},     {"No_Move", 0},      {"Right", 1},         {"Right_Move", 1},
                           {"RD", 2},            {"RD_Move", 2},      {"DR_Move", 2},       {"Down", 3},
                           {"Down_Move", 3},     {"LD", 4},           {"LD_Move", 4},       {"DL_Move", 4},
                           {"OppositeDir", 4},   {"Left", 5},         {"Left_Move", 5},     {"LT", 6},
                           {"LT_Move", 6},       {"TL_Move", 6},      {"Top", 7},           {"Top_Move", 7},
                           {"RT", 8},            {"RT_Move", 8},      {"TR_Move", 8},       {"Right_Rotate", -1},
                           {"RD_Rotate", -2},    {"Down_Rotate", -3}, {"LD_Rotate", -4},    {"Left_Rotate", -5},
                           {"LT_Rotate", -6},    {"Top_Rotate", -7},  {"RT_Rotate", -8},    {"Dash", 9},
                           {"OutField", 100},    {"Jump_Move", 101},  {"ParentField", 102}, {"None", 1000}},
                          false, "Screen directions and movement commands");

  // Both functions are static, so scripts call them on the class itself and need no object.
  r.StaticClass<InGameDirectionToVector>(kModule, "InGameDirectionToVector")
      .Static<&InGameDirectionToVector::ToVector3>("ToVector3", {.doc = "One-cell ground step of a direction"})
      .Static<&InGameDirectionToVector::ToInt>("ToInt");
}

// Mixes class-wide settings with those of one map. The first four fields are static defaults
// shared by the whole program and carry no serialized flag; the fields after them belong to a map
// object and are stored with it.
void RegisterIsoMap(engine::TypeRegistry& r) {
  // Fields expose the variables themselves, while properties run a function on each read and so
  // follow whichever map is found then. For instance, fCurrentOnGroundOffset reads 0.5 for a map
  // with the default offset and bUseGroundObjectOffset on, and 0 once that flag is off. The name
  // Instance is bound to Map(), not to the base's Instance(), so script reads share its limit of
  // one failed search per frame. The two vDepthFudge lambdas each select one C++ overload by their
  // parameters.
  r.Class<IsoMap>(kModule, "IsoMap")
      .Field<&IsoMap::fResolution>("fResolution")
      .Field<&IsoMap::fOnGroundOffset_Default>("fOnGroundOffset_Default")
      .Field<&IsoMap::vMAXResolution>("vMAXResolution")
      .Field<&IsoMap::DefaultTileAngle>("DefaultTileAngle")
      .Field<&IsoMap::fResolutionOfIsometric>("fResolutionOfIsometric",
                                              {.doc = "Per-axis weights of the sorting formula", .serialized = true})
      .Field<&IsoMap::bUseIsometricSorting>("bUseIsometricSorting",
                                            {.doc = "Auto mode; off leaves sorting orders to the scene",
                                             .serialized = true})
      .Field<&IsoMap::bUseGroundObjectOffset>("bUseGroundObjectOffset", {.serialized = true})
      .Field<&IsoMap::fOnGroundOffset>("fOnGroundOffset",
                                       {.doc = "Ground offset of standing objects, world units", .serialized = true})
      .Field<&IsoMap::ReferencePPU>("ReferencePPU",
                                    {.doc = "Pixels per unit of sprites made at run time", .serialized = true})
      .Field<&IsoMap::TileAngle>("TileAngle", {.doc = "View angle in degrees", .serialized = true})
      .Property<[]() { return IsoMap::Map(); }>("Instance", {.doc = "The map, or nil"})
      .Property<[]() { return IsoMap::isAutoISOMode(); }>("isAutoISOMode")
      .Property<[]() { return IsoMap::isNormalSOMode(); }>("isNormalSOMode")
      .Property<[]() { return IsoMap::isUsingGlobalGroundOffset(); }>("isUsingGlobalGroundOffset")
      .Property<[]() { return IsoMap::fCurrentOnGroundOffset(); }>("fCurrentOnGroundOffset")
      .Property<[]() { return IsoMap::Angle(); }>("Angle")
      .Property<&IsoMap::VOnGroundOffset>("VOnGroundOffset")
      .Property<[](IsoMap& m) { return m.gGrid(); }>("gGrid")
      .Static<[](float f, const engine::Vector2& angle) { return IsoMap::vDepthFudge(f, angle); }>(
          "vDepthFudge", {.doc = "The view direction times fFudge"})
      .Static<[](float f) { return IsoMap::vDepthFudge(f); }>("vDepthFudge");
}

// Exposes the measures of a grid twice. The underscored _TileSize and _GridInterval are the grid's
// own stored values, while TileSize and GridInterval call the accessors. Scripts that want the
// measures in force should read the accessors, because a grid with bUseLocalGrid off takes its
// measures from the parent grid and its own fields may differ.
void RegisterGrid(engine::TypeRegistry& r) {
  // RoundToIntVector, at the end of this chain, is static and rounds halves to even, so 2.5
  // becomes 2 while 3.5 becomes 4. Script code that compares its own rounding with snapped
  // coordinates has to use the same rule.
  r.Class<Grid>(kModule, "Grid")
      .Field<&Grid::fGridTolerance>("fGridTolerance")
      .Field<&Grid::bUseLocalGrid>("bUseLocalGrid",
                                   {.doc = "Own measures; false inherits the parent grid's", .serialized = true})
      .Field<&Grid::_TileSize>("_TileSize", {.doc = "One tile in world units", .serialized = true})
      .Field<&Grid::_GridInterval>("_GridInterval",
                                   {.doc = "Coordinate step as a fraction of the tile size", .serialized = true})
      .Property<[](Grid& g) { return g.parentGrid(); }>("parentGrid")
      .Property<[](Grid& g) { return g.IsInheritGrid(); }>("IsInheritGrid")
      .Property<[](Grid& g) { return g.TileSize(); }>("TileSize")
      .Property<[](Grid& g) { return g.GridInterval(); }>("GridInterval")
      .Method<&Grid::CalcEstimatedTileSize>("CalcEstimatedTileSize")
      .Method<&Grid::CalcEstimatedGridInterval>("CalcEstimatedGridInterval")
      .Method<&Grid::ResetEstimatedValue>("ResetEstimatedValue")
      .Method<[](Grid& g, const Vector3& d) { return g.CoordinatesCountInTile(d); }>("CoordinatesCountInTile")
      .Method<[](Grid& g, const Vector3& c, bool snap) { return g.CoordinatesToPosition(c, snap); }>(
          "CoordinatesToPosition")
      .Method<[](Grid& g, const Vector3& p, bool snap) { return g.PositionToCoordinates(p, snap); }>(
          "PositionToCoordinates")
      .Static<&Grid::RoundToIntVector>("RoundToIntVector", {.doc = "Halves go to the even neighbour"});
}

// A function pointer does not carry C++ default arguments, so every argument count scripts may use
// gets its own lambda. UpdateXYZ and _reset therefore appear twice, Translate four times and Move
// six times. A new optional parameter on one of these methods needs a further entry here before
// scripts can pass it.
void RegisterGridCoordinates(engine::TypeRegistry& r) {
  // _lastXYZ and _xyz read the same vector, but only the field gives access to the variable
  // itself. Writing it changes the recorded coordinates without moving the object, whereas Move
  // and Translate are the calls for changing its place. The cached _grid and _tile references are
  // not registered; grid and Tile fetch them through the methods that fill the caches.
  r.Class<GridCoordinates>(kModule, "GridCoordinates")
      .Field<&GridCoordinates::bSnapFree>("bSnapFree",
                                          {.doc = "Not snapped: coordinates stay fractional", .serialized = true})
      .Field<&GridCoordinates::_lastXYZ>("_lastXYZ", {.doc = "Recorded coordinates", .serialized = true})
      .Property<&GridCoordinates::_xyz>("_xyz")
      .Property<[](GridCoordinates& c) { return c.grid(); }>("grid")
      .Property<[](GridCoordinates& c) { return c.Tile(); }>("Tile")
      .Property<[](GridCoordinates& c) { return c.TileSize(); }>("TileSize")
      .Property<[](GridCoordinates& c) { return c.GridInterval(); }>("GridInterval")
      .Property<[](GridCoordinates& c) { return c.IsInheritGrid(); }>("IsInheritGrid")
      .Method<&GridCoordinates::GridReset>("GridReset")
      .Method<[](GridCoordinates& c, const Vector3& p, bool snap) { return c.PositionToCoordinates(p, snap); }>(
          "PositionToCoordinates")
      .Method<[](GridCoordinates& c, const Vector3& v, bool snap) { return c.CoordinatesToPosition(v, snap); }>(
          "CoordinatesToPosition")
      .Method<[](GridCoordinates& c, const Vector3& d) { return c.CoordinatesCountInTile(d); }>(
          "CoordinatesCountInTile")
      .Method<&GridCoordinates::XYZPosition>("XYZPosition")
      .Method<&GridCoordinates::GetDelta>("GetDelta")
      .Method<[](GridCoordinates& c) { return c.UpdateXYZ(); }>("UpdateXYZ")
      .Method<[](GridCoordinates& c, bool undo, std::string_view name) { return c.UpdateXYZ(undo, name); }>(
          "UpdateXYZ")
      .Method<&GridCoordinates::Apply_SnapToGrid>("Apply_SnapToGrid")
      .Method<[](GridCoordinates& c, bool undo, std::string_view name) { c.JustBeforeMoving(undo, name); }>(
          "JustBeforeMoving")
      .Method<[](GridCoordinates& c) { c._reset(); }>("_reset")
      .Method<[](GridCoordinates& c, bool undo, std::string_view name) { c._reset(undo, name); }>("_reset")
      // The undo names are optional for scripts.
      .Method<[](GridCoordinates& c, const Vector3& v) { c.Translate(v); }>("Translate")
      .Method<[](GridCoordinates& c, int x, int y, int z) { c.Translate(x, y, z); }>("Translate")
      .Method<[](GridCoordinates& c, const Vector3& v, std::string_view name) { c.Translate(v, name); }>("Translate")
      .Method<[](GridCoordinates& c, int x, int y, int z, std::string_view name) { c.Translate(x, y, z, name); }>(
          "Translate")
      .Method<[](GridCoordinates& c, const Vector3& v) { c.Move(v); }>("Move")
      .Method<[](GridCoordinates& c, int x, int y, int z) { c.Move(x, y, z); }>("Move")
      .Method<[](GridCoordinates& c, float x, float y, float z) { c.Move(x, y, z); }>("Move")
      .Method<[](GridCoordinates& c, const Vector3& v, std::string_view name) { c.Move(v, name); }>("Move")
      .Method<[](GridCoordinates& c, int x, int y, int z, std::string_view name) { c.Move(x, y, z, name); }>("Move")
      .Method<[](GridCoordinates& c, float x, float y, float z, std::string_view name) { c.Move(x, y, z, name); }>(
          "Move")
      .Method<&GridCoordinates::MoveToWorldPosition>("MoveToWorldPosition")
      .Static<[](const Vector3& a, const Vector3& b) { return GridCoordinates::IsSameWithTolerance(a, b); }>(
          "IsSameWithTolerance")
      .Static<[](const Vector3& a, const Vector3& b, float tolerance) {
        // Passes the caller's tolerance on unchanged. The two-argument form above leaves it at the
        // default of -1, which is negative and so selects the grid-wide value.
        return GridCoordinates::IsSameWithTolerance(a, b, tolerance);
      }>("IsSameWithTolerance", {.doc = "A negative tolerance means Grid.fGridTolerance"})
      .Method<&GridCoordinates::IsSame>("IsSame");
}

}  // namespace

// The helpers above have internal linkage, so this is the one way in from other code. A helper for
// a new map type takes effect only once it is called here.
void RegisterMapTypes(engine::TypeRegistry& registry) {
  RegisterInGameDirection(registry);
  RegisterIsoMap(registry);
  RegisterGrid(registry);
  RegisterGridCoordinates(registry);
}

}  // namespace Velmora::Isometric
