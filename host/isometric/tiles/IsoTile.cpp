/*
 * Runs one tile of the map: it collects the tile's sprites, measures its bounds, picks its faces
 * to suit the neighbouring tiles and copies the contents of another tile. Sprite work goes through
 * one recursive walk, VisitSprites, with a different visitor for each job. Autotiling sweeps the
 * eight surrounding columns, chooses at most one tile from each and hands their tile sets to
 * TileSetSprites::Apply; the chosen tiles are then re-tiled in turn, one ring deep. The searches
 * share static buffers, so results must be taken out before another search starts. RetileRound
 * tells when a remembered re-tile is out of date, which is why changes to tiles must be reported
 * to it.
 */
#include "host/isometric/tiles/IsoTile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "host/isometric/colliders/ColliderHelper.h"
#include "host/isometric/colliders/RegularCollider.h"
#include "host/isometric/map/Grid.h"
#include "host/isometric/map/GridCoordinates.h"
#include "host/isometric/map/InGameDirectionToVector.h"
#include "host/isometric/map/IsoMap.h"
#include "host/isometric/sorting/IsometricSortingOrder.h"
#include "host/isometric/tiles/IsoTileBulk.h"
#include "host/isometric/tiles/IsometricUtility.h"
#include "host/isometric/tiles/RetileRound.h"
#include "host/isometric/tiles/TileSetSprites.h"
#include "host/scene_utils/LateUpdateUtil.h"
#include "host/scene_utils/TemplateUtil.h"
#include "host/scene_utils/UndoUtil.h"

namespace Velmora::Isometric {

IsoTile::IsoTile() = default;
IsoTile::~IsoTile() = default;

using Velmora::Util::InGameDirection;

// While set, Copycat leaves the tile's old attachments in place beside the copied ones.
bool IsoTile::bGlobalOption_AddAttachment = false;

namespace {

// Hide flags of editor preview objects; such tiles take no part in autotiling.
constexpr int kHideAndDontSave = 61;
// A destroyed tile with any of these hide flags leaves its neighbours alone.
constexpr int kNoRetileOnDestroyFlags = 0x3d;

// Stands in for an empty type list; it holds every sprite type except Through.
constexpr std::array<IsoTile::Type, 6> kDefaultSideTypes = {
    IsoTile::Type::Obstacle, IsoTile::Type::Overlay, IsoTile::Type::Side_Union,
    IsoTile::Type::Side_X,   IsoTile::Type::Side_Y,  IsoTile::Type::Side_Z};
constexpr std::array<IsoTile::Type, 4> kFaceTypes = {IsoTile::Type::Side_Union, IsoTile::Type::Side_X,
                                                     IsoTile::Type::Side_Y, IsoTile::Type::Side_Z};

// Calls visit(Iso2DObject&, depth) for every sprite on `t` and below, in
// hierarchy order (inactive objects too).
template <class F>
void VisitSprites(engine::Transform* t, int depth, F& visit) {
  if (Iso2DObject* sprite = t->gameObject()->GetComponent<Iso2DObject>()) visit(*sprite, depth);
  // The count is read once, so a visitor must not add or remove children. Clear_Attachment
  // therefore collects its sprites first and destroys them after the walk.
  const int count = t->childCount();
  for (int i = 0; i < count; ++i) VisitSprites(t->GetChild(i), depth + 1, visit);
}

// The list must not be null; callers test for that first, because a null list means no
// restriction.
bool Contains(const IsoTile::TileList* list, const IsoTile* tile) {
  return std::find(list->begin(), list->end(), tile) != list->end();
}

// The height comes from the recorded grid coordinates, not from the transform; a tile without
// GridCoordinates counts as height 0.
float RecordedY(IsoTile* tile) {
  GridCoordinates* c = tile->coordinates();
  return c != nullptr ? c->_lastXYZ.y : 0.0f;
}

// Reused by every neighbour search, so the autotile pass allocates nothing
// once the buffers have grown to the largest column met.
using Columns = std::array<std::vector<engine::RaycastHit>, 8>;

struct NeighbourBuffers {
  Columns columns;
  // Kept apart: the neighbours found there re-tile (and sweep) in turn.
  Columns lastNeighbourColumns;
  // Scratch list of ChooseNeighbour, emptied at the start of each choice.
  std::vector<IsoTile*> candidates;
  // Must never be empty: GetTile_At_OverlapBox grows it by doubling, and doubling zero would loop
  // forever.
  std::vector<engine::Collider*> overlaps = std::vector<engine::Collider*>(64);
};

// One set of buffers for all tiles, created on first use. Nothing locks it, so neighbour searches
// have to stay on one thread.
NeighbourBuffers& Buffers() {
  static NeighbourBuffers buffers;
  return buffers;
}

// The probes of a tile's neighbour search: a quarter-size box over each
// neighbour column, swept from a tile above down to the tile's own level.
struct NeighbourProbes {
  engine::Vector3 position;
  engine::Vector3 halfExtents;
  float height;

  // The position is the local position plus the parent's world position, which presumes a parent
  // without rotation or scale. Without GridCoordinates the tile counts as one unit in each
  // direction.
  explicit NeighbourProbes(IsoTile& tile) {
    engine::Transform* t = tile.transform();
    position = t->localPosition();
    if (t->parent() != nullptr) position += t->parent()->position();
    GridCoordinates* coords = tile.coordinates();
    const engine::Vector3 size = coords != nullptr ? coords->TileSize() : engine::Vector3::one();
    height = size.y;
    // These are half extents: a tile of size 1 gives a box 0.5 wide, leaving a quarter of a tile
    // free on either side so that the columns next to it are not touched.
    halfExtents = size * 0.25f;
  }

  engine::Vector3 CenterTowards(InGameDirection direction) const {
    return position + engine::Vector3::up() * height + InGameDirectionToVector::ToVector3(direction);
  }

  // Fills columns[i] with the hits of the probe towards centers[i].
  void Sweep(std::span<const engine::Vector3> centers, std::span<std::vector<engine::RaycastHit>> columns,
             int layerMask) const {
    // Emptied first, so that no hit of an earlier search can be taken for one of this sweep.
    for (std::vector<engine::RaycastHit>& hits : columns) hits.clear();
    // The sweep is one tile height long and starts one height up. For a tile at y 2 with height 1,
    // and a direction without a vertical part, the box centre travels from 3 down to 2.
    engine::Physics::BoxCastAllInto(centers, halfExtents, engine::Vector3::down(), columns, height, layerMask);
  }
};

// Sweeps the tile's columns of the directions from `first` to the last
// (entry d - 1 for direction d) in one query.
void SweepColumns(IsoTile& tile, int first, Columns& columns, int layerMask) {
  const NeighbourProbes probes(tile);
  std::array<engine::Vector3, 8> centers;
  // first must lie in 1 to 8. With first = 6 the count is 3: directions 6, 7 and 8 fill entries 5,
  // 6 and 7, and the entries before them keep their earlier hits.
  const std::size_t count = static_cast<std::size_t>(9 - first);
  for (std::size_t i = 0; i < count; ++i)
    centers[i] = probes.CenterTowards(static_cast<InGameDirection>(first + static_cast<int>(i)));
  probes.Sweep({centers.data(), count}, {columns.data() + first - 1, count}, layerMask);
}

}  // namespace

// ---- lifecycle and caches -------------------------------------------------

void IsoTile::OnDestroy() {
  if (gameObject() == nullptr) return;
  // One matching flag bit is enough here, whereas RetileSelf leaves a tile out only when its flags
  // equal the whole value.
  if ((static_cast<int>(gameObject()->hideFlags()) & kNoRetileOnDestroyFlags) != 0) return;
  UpdateTileSet_LastNeighbours(true, "Changed: TileSetSprites", -1);
}

// Lets go of the cached components and the tile set before the base class finishes its own
// clean-up.
void IsoTile::OnDeath() {
  _coordinates = nullptr;
  _bulk = nullptr;
  _so = nullptr;
  _tileSetSprites = nullptr;
  Behaviour::OnDeath();
}

GridCoordinates* IsoTile::coordinates() {
  if (!_coordinates.IsAlive()) _coordinates = GetComponent<GridCoordinates>();
  return _coordinates.get();
}

// Only the direct parent is asked, not the objects further up. A missing bulk is not remembered,
// so the next call looks again.
IsoTileBulk* IsoTile::Bulk() {
  if (!_bulk.IsAlive()) {
    engine::Transform* parent = transform() != nullptr ? transform()->parent() : nullptr;
    _bulk = parent != nullptr ? parent->gameObject()->GetComponent<IsoTileBulk>() : nullptr;
  }
  return _bulk.get();
}

IsometricSortingOrder* IsoTile::sortingOrder() {
  if (!_so.IsAlive()) _so = GetComponent<IsometricSortingOrder>();
  return _so.get();
}

// Compared before the move, while sprites still holds its value. Setting the same tile set again
// is not reported, so re-tiles remembered for the current round stay valid.
void IsoTile::setTileSetSprites(engine::Ref<TileSetSprites> sprites) {
  if (sprites.get() != _tileSetSprites.get()) RetileRound::NoteTileChange();
  _tileSetSprites = std::move(sprites);
}

AttachedIso2Ds IsoTile::AttachedList() const {
  AttachedIso2Ds result;
  if (transform() == nullptr) return result;
  auto add = [&result](Iso2DObject& sprite, int depth) { result.list.push_back({&sprite, depth}); };
  VisitSprites(transform(), 0, add);
  return result;
}

// Looks on the object and below it first, then above it. A collider on a child of the tile is thus
// traced up to its tile, and a parent object leads down to one.
IsoTile* IsoTile::Find(engine::GameObject* go) {
  if (go == nullptr || !go->IsAlive()) return nullptr;
  if (IsoTile* tile = go->GetComponentInChildren<IsoTile>(false)) return tile;
  return go->GetComponentInParent<IsoTile>(true);
}

// ---- sprites and bounds ---------------------------------------------------

Iso2DObject* IsoTile::GetSideObject(Type type) const {
  Iso2DObject* found = nullptr;
  if (transform() == nullptr) return nullptr;
  auto visit = [&found, type](Iso2DObject& sprite, int) {
    // The walk cannot be stopped early, so the test for null keeps the first match in hierarchy
    // order.
    if (found == nullptr && sprite._Type == type) found = &sprite;
  };
  VisitSprites(transform(), 0, visit);
  return found;
}

std::vector<Iso2DObject*> IsoTile::GetSideObjects(std::span<const Type> types) const {
  std::vector<Iso2DObject*> out;
  GetSideObjects(types, out);
  return out;
}

// Appends to out without clearing it. An empty type list asks for the default six types, not for
// nothing.
void IsoTile::GetSideObjects(std::span<const Type> types, std::vector<Iso2DObject*>& out) const {
  if (transform() == nullptr) return;
  if (types.empty()) types = kDefaultSideTypes;
  auto visit = [&out, types](Iso2DObject& sprite, int) {
    if (std::find(types.begin(), types.end(), sprite._Type) != types.end()) out.push_back(&sprite);
  };
  VisitSprites(transform(), 0, visit);
}

engine::Bounds IsoTile::GetBounds(std::span<const Type> types) {
  // Starts as a point at the tile's position, so the result always contains that point, even when
  // no sprite has a collider group.
  engine::Bounds bounds(transform()->position(), engine::Vector3::zero());
  std::vector<Iso2DObject*> sprites;
  GetSideObjects(types, sprites);
  for (Iso2DObject* sprite : sprites)
    if (RegularCollider* rc = sprite->RC()) bounds.Encapsulate(rc->GlobalBounds());
  return bounds;
}

engine::Bounds IsoTile::GetBounds() {
  std::vector<engine::Collider*> colliders;
  gameObject()->GetComponentsInChildren(colliders, true);
  if (colliders.empty()) return engine::Bounds(transform()->position(), engine::Vector3::zero());
  // Boxes by their stateless bounds, so disabled colliders count too.
  auto boundsOf = [](engine::Collider* c) {
    if (auto* box = c->As<engine::BoxCollider>()) return ColliderHelper::GetStatelessBounds(box);
    return c->bounds();
  };
  // Seeded with the first collider's centre rather than the tile's position, so a tile whose
  // colliders lie off its origin does not get its bounds stretched towards it.
  engine::Bounds bounds(boundsOf(colliders.front()).center(), engine::Vector3::zero());
  for (engine::Collider* c : colliders) bounds.Encapsulate(boundsOf(c));
  const float tolerance = Grid::fGridTolerance;
  // The tolerance is added to the whole size, so each face moves out by half of it. The early
  // return for a tile without colliders gives a bare point without it.
  bounds.setSize(bounds.size() + engine::Vector3(tolerance, tolerance, tolerance));
  return bounds;
}

engine::Bounds IsoTile::GetBounds_SideOnly() { return GetBounds(kFaceTypes); }

void IsoTile::Update_SortingOrder() {
  if (IsometricSortingOrder* so = sortingOrder()) so->Update_SortingOrder(true);
}

// ---- tile sets ------------------------------------------------------------

void IsoTile::UpdateTileSet(IsoTile* _tile, bool bSelfOnly, bool bRecordForUndo, std::string_view undoName,
                            const TileList* allowedTiles, const TileList* exceptedTiles, int iLayerMask) {
  // Held locally, because the neighbours' own searches below overwrite the shared buffers while
  // the ring is still being read.
  Ring ring;
  // A tile that takes no part in autotiling does not stir its neighbours either.
  if (!RetileSelf(_tile, bRecordForUndo, undoName, allowedTiles, exceptedTiles, iLayerMask, ring)) return;
  // The allowed and excepted lists and the layer mask apply to this tile's search alone; the
  // neighbours search without limits.
  if (bSelfOnly) return;
  // One ring only: the neighbours update themselves alone.
  for (int i = 0; i < ring.count; ++i)
    UpdateTileSet(ring.tiles[i], true, bRecordForUndo, undoName, nullptr, nullptr, -1);
}

// Re-tiles one tile and fills ring with the neighbours it found. Answers false, with ring left
// untouched, when the tile is dead or disabled, has no tile set, or lies in a scene that is not
// loaded. A preview tile is left out too, unless the caller names the allowed tiles.
bool IsoTile::RetileSelf(IsoTile* tile, bool bRecordForUndo, std::string_view undoName, const TileList* allowedTiles,
                         const TileList* exceptedTiles, int iLayerMask, Ring& ring) {
  if (!engine::IsAlive(tile) || !tile->isActiveAndEnabled()) return false;
  TileSetSprites* own = tile->tileSetSprites();
  if (own == nullptr) return false;
  engine::GameObject* go = tile->gameObject();
  if (!go->scene().IsValid() || !go->scene().isLoaded()) return false;
  if (allowedTiles == nullptr && static_cast<int>(go->hideFlags()) == kHideAndDontSave) return false;

  // The eight columns in one query, each chosen from as a search of its own would.
  Columns& columns = Buffers().columns;
  SweepColumns(*tile, 1, columns, iLayerMask);
  TileSetNeighbours table{};
  ring.count = 0;
  for (int d = 1; d <= 8; ++d) {
    IsoTile* n = ChooseNeighbour(tile, columns[d - 1], allowedTiles, exceptedTiles);
    // Direction d uses entry d - 1, so direction 3 reads columns[2] and writes table[2]. A
    // neighbour without a tile set leaves a null in the table just as an empty column does, but it
    // still joins the ring.
    table[d - 1] = n != nullptr ? n->tileSetSprites() : nullptr;
    if (n != nullptr) ring.tiles[ring.count++] = n;
  }
  // Applied last, when the table and the ring are complete and no longer depend on the shared
  // columns.
  own->Apply(tile, table, bRecordForUndo, undoName);
  return true;
}

// Answers the neighbours found by this round's re-tile, or null if the tile took no part. The
// pointer leads into the tile itself, so a later re-tile of that tile overwrites what it shows.
const IsoTile::Ring* IsoTile::RetileOncePerRound(IsoTile* tile) {
  // Taken before the re-tile: should it change what re-tiles read (a copied
  // body), the next ask opens a new round and this one is not repeated in it.
  const std::uint64_t round = RetileRound::Current();
  if (tile->retiledInRound_ != round) {
    // Stamped before the work, so that a nested request for this tile in the same round does not
    // start it again.
    tile->retiledInRound_ = round;
    tile->retiledTookPart_ = RetileSelf(tile, false, {}, nullptr, nullptr, -1, tile->retiledRing_);
  }
  return tile->retiledTookPart_ ? &tile->retiledRing_ : nullptr;
}

// When neighbours A and B are both due in one round, A's call re-tiles A and then B. B's own call
// then finds B done and re-tiles just those of its neighbours that are still waiting.
void IsoTile::DeferredUpdateTileSet() {
  const Ring* ring = RetileOncePerRound(this);
  if (ring == nullptr) return;
  // A copy: re-tiling a neighbour may open a new round that re-tiles this tile again.
  const Ring neighbours = *ring;
  for (int i = 0; i < neighbours.count; ++i) RetileOncePerRound(neighbours.tiles[i]);
}

void IsoTile::UpdateTileSet(std::span<IsoTile* const> _tiles, bool bSelfOnly, bool bRecordForUndo,
                            std::string_view undoName, const TileList* TileRestrictions) {
  for (IsoTile* tile : _tiles) UpdateTileSet(tile, bSelfOnly, bRecordForUndo, undoName, TileRestrictions, nullptr, -1);
}

// Re-tiles the neighbours as though this tile were already gone. It is on the excepted list that
// each neighbour's search receives, so its colliders, which may still exist, count for nothing.
void IsoTile::UpdateTileSet_LastNeighbours(bool bRecordForUndo, std::string_view undoName, int iLayerMask) {
  if (tileSetSprites() == nullptr) return;
  const TileList excepted{this};
  // The eight columns in one query. A re-tile that copies a prepared tile
  // changes colliders, so the columns still to come are then swept again.
  Columns& columns = Buffers().lastNeighbourColumns;
  SweepColumns(*this, 1, columns, iLayerMask);
  for (int d = 1; d <= 8; ++d) {
    IsoTile* n = ChooseNeighbour(this, columns[d - 1], nullptr, &excepted);
    if (n == nullptr || n->tileSetSprites() == nullptr) continue;
    // The change count is compared before and after the re-tile to learn whether the swept hits
    // may be out of date.
    const std::uint64_t changes = RetileRound::TileChanges();
    UpdateTileSet(n, true, bRecordForUndo, undoName, nullptr, &excepted, iLayerMask);
    // Sweeps just the directions still to come: after d = 3 it refills those for 4 to 8. At d = 8
    // nothing is left to sweep.
    if (RetileRound::TileChanges() != changes && d < 8) SweepColumns(*this, d + 1, columns, iLayerMask);
  }
}

void IsoTile::NextUpdateTileSprite(bool bRecordForUndo, std::string_view undoName) {
  (void)bRecordForUndo;  // editor undo only
  (void)undoName;
  // After the next frame's updates the moved tile's position has settled.
  engine::Ref<IsoTile> self(this);
  Velmora::Util::LateUpdateUtil::Register_NextUpdate([self] {
    // The tile may have been destroyed between the request and the callback.
    if (self.IsAlive()) self->DeferredUpdateTileSet();
  });
}

// Searches a single direction through the first shared column, so it must not be called while the
// hits of another search are still to be read from there. Answers null for a dead tile or an empty
// column.
IsoTile* IsoTile::FindNeighbourTile(IsoTile* _this, InGameDirection _dir, const TileList* allowedTiles,
                                    const TileList* exceptedTiles, int iLayerMask) {
  if (!engine::IsAlive(_this) || _this->transform() == nullptr) return nullptr;
  const NeighbourProbes probes(*_this);
  const engine::Vector3 center = probes.CenterTowards(_dir);
  std::vector<engine::RaycastHit>& hits = Buffers().columns[0];
  probes.Sweep({&center, 1}, {&hits, 1}, iLayerMask);
  return ChooseNeighbour(_this, hits, allowedTiles, exceptedTiles);
}

// Picks one tile from a column. Tiles whose set is relative to this tile's set come first, and
// among them the one farthest away in recorded height wins; if there is none, the nearest tile of
// any set is taken. The hits are sorted in place, and null means that no tile passed the filters.
IsoTile* IsoTile::ChooseNeighbour(IsoTile* _this, std::vector<engine::RaycastHit>& hits, const TileList* allowedTiles,
                                  const TileList* exceptedTiles) {
  const int count = static_cast<int>(hits.size());
  // The engine answers sweeps unsorted; order them as the sweep meets them
  // (insertion sort: a column holds a handful of hits, and it allocates nothing).
  for (int i = 1; i < count; ++i) {
    engine::RaycastHit hit = hits[i];
    int j = i - 1;
    // The strict comparison keeps hits of equal distance in the order they came: 0.3, 0.1, 0.3
    // becomes 0.1, 0.3, 0.3 with the first 0.3 still ahead. The order matters because it settles
    // ties between candidates below.
    for (; j >= 0 && hits[j].distance > hit.distance; --j) hits[j + 1] = hits[j];
    hits[j + 1] = hit;
  }

  std::vector<IsoTile*>& candidates = Buffers().candidates;
  candidates.clear();
  for (int i = 0; i < count; ++i) {
    engine::Collider* collider = hits[i].collider;
    IsoTile* tile = collider != nullptr ? Find(collider->gameObject()) : nullptr;
    if (tile == nullptr || tile == _this) continue;
    // A tile with several colliders is hit several times; it keeps the place of its first hit.
    if (std::find(candidates.begin(), candidates.end(), tile) != candidates.end()) continue;
    if (allowedTiles != nullptr && !Contains(allowedTiles, tile)) continue;
    if (exceptedTiles != nullptr && Contains(exceptedTiles, tile)) continue;
    candidates.push_back(tile);
  }
  if (candidates.empty()) return nullptr;

  const float y0 = RecordedY(_this);
  const TileSetSprites* own = _this->tileSetSprites();
  IsoTile* farthestRelative = nullptr;
  // Below any real distance, so a relative at the same height can still be chosen.
  float farthest = -1.0f;
  IsoTile* nearest = nullptr;
  float nearestDistance = 0.0f;
  // With this tile at height 0, an unrelated tile at 0 and relatives at 1 and 2, the relative at 2
  // is chosen. Were none of them related, the tile at 0 would be.
  for (IsoTile* tile : candidates) {
    const float distance = std::fabs(RecordedY(tile) - y0);
    // On equal distance the later candidate wins.
    if (own != nullptr && tile->tileSetSprites() != nullptr && own->IsRelative(tile->tileSetSprites()) &&
        distance >= farthest) {
      farthest = distance;
      farthestRelative = tile;
    }
    if (nearest == nullptr || distance <= nearestDistance) {
      nearestDistance = distance;
      nearest = tile;
    }
  }
  return farthestRelative != nullptr ? farthestRelative : nearest;
}

// Changes the Side_Union and Side_Y faces and leaves the X and Z faces alone. The sprite is passed
// on as a copy, not moved, since several faces may need it. A null sprite is ignored unless
// bNullable is set.
void IsoTile::ChangeBaseSprite(engine::Ref<engine::Sprite> newSprite, bool bNullable, bool bRecordForUndo,
                               std::string_view undoName) {
  if (newSprite == nullptr && !bNullable) return;
  if (transform() == nullptr) return;
  auto visit = [&](Iso2DObject& sprite, int) {
    if (sprite._Type == Type::Side_Union || sprite._Type == Type::Side_Y)
      sprite.ChangeSprite(newSprite, false, bRecordForUndo, undoName);
  };
  VisitSprites(transform(), 0, visit);
}

bool IsoTile::ChangeTileSet(engine::Ref<TileSetSprites> newSprites, bool bSelfOnly, bool bRecordForUndo,
                            std::string_view undoName, const TileList* TileRestrictions, int iLayerMask) {
  // Set first, because the re-tile reads the tile's own set from the member. TileRestrictions then
  // limits this tile's search but not those of its neighbours.
  setTileSetSprites(std::move(newSprites));
  UpdateTileSet(this, bSelfOnly, bRecordForUndo, undoName, TileRestrictions, nullptr, iLayerMask);
  return true;
}

// Negates the local scale of each sprite's own transform, so a second call with the same axes
// restores the first state.
void IsoTile::Flip(bool xAxis, bool yAxis) {
  if (transform() == nullptr) return;
  auto visit = [xAxis, yAxis](Iso2DObject& sprite, int) {
    engine::Transform* t = sprite.transform();
    engine::Vector3 scale = t->localScale();
    if (xAxis) scale.x = -scale.x;
    if (yAxis) scale.y = -scale.y;
    t->setLocalScale(scale);
  };
  VisitSprites(transform(), 0, visit);
}

// ---- stacking and attachments ----------------------------------------------

bool IsoTile::IsAccumulatedTile_Collider(const engine::Vector3& _direction) {
  // Asks the parent's bulk for the tiles in that direction from the recorded coordinates, then
  // keeps to those whose bounds really meet this tile's. Both boxes carry the grid tolerance.
  // Without a bulk or coordinates the answer is false.
  IsoTileBulk* bulk = Bulk();
  GridCoordinates* coords = coordinates();
  if (bulk == nullptr || coords == nullptr) return false;
  const std::vector<IsoTile*> tiles = bulk->GetTiles_At(coords->_lastXYZ, _direction, false, true);
  const engine::Bounds mine = GetBounds();
  for (IsoTile* tile : tiles)
    if (tile != this && tile->GetBounds().Intersects(mine)) return true;
  return false;
}

// Attachments with a collider group of their own always go; overlays in the tile's body go too
// unless bSaveBasicOverlay is set. Faces stay, as neither test matches them.
void IsoTile::Clear_Attachment(bool /*bCanUndo*/, bool bSaveBasicOverlay) {
  if (transform() == nullptr) return;
  std::vector<Iso2DObject*> doomed;
  auto visit = [&doomed, bSaveBasicOverlay](Iso2DObject& sprite, int) {
    if (sprite.IsColliderAttachment() || (!bSaveBasicOverlay && sprite.IsOverlay())) doomed.push_back(&sprite);
  };
  VisitSprites(transform(), 0, visit);
  for (Iso2DObject* sprite : doomed) sprite->DestoryObject(false, false);
}

// Tells whether the object or anything below it holds a sprite of the wanted kinds. Sprites in the
// tile's own body count as side even when they are no face, for example an Obstacle there. An
// object that holds both kinds matches either flag.
bool IsoTile::KeepOrKick(engine::GameObject* go, bool bIncludeSide, bool bIncludeAttachment) {
  if (go == nullptr || (!bIncludeSide && !bIncludeAttachment)) return false;
  bool hit = false;
  auto visit = [&hit, bIncludeSide, bIncludeAttachment](Iso2DObject& sprite, int) {
    if (hit) return;
    if (bIncludeSide && (sprite.IsTileRCAttachment() || sprite.IsSideOfTile())) hit = true;
    if (bIncludeAttachment && sprite.IsColliderAttachment()) hit = true;
  };
  VisitSprites(go->transform(), 0, visit);
  return hit;
}

std::vector<IsoTile*> IsoTile::GetTile_At_OverlapBox(const engine::Vector3& vCentor,
                                                     const engine::Vector3& vHalfExtents) {
  std::vector<engine::Collider*>& overlaps = Buffers().overlaps;
  int count = 0;
  for (;;) {
    count = engine::Physics::OverlapBoxNonAlloc(vCentor, vHalfExtents, overlaps);
    // A full buffer may have cut hits off, so the count has to stay below the size: 64 hits in 64
    // slots lead to a retry with 128.
    if (count < static_cast<int>(overlaps.size())) break;
    overlaps.resize(overlaps.size() * 2);
  }
  std::vector<IsoTile*> tiles;
  for (int i = 0; i < count; ++i) {
    IsoTile* tile = Find(overlaps[i]->gameObject());
    // Several colliders can lead to the same tile, which is listed once, at its first hit.
    if (tile != nullptr && std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) tiles.push_back(tile);
  }
  return tiles;
}

std::vector<IsoTile*> IsoTile::GetTile_At_OverlapBox(const engine::Bounds& bounds) {
  return GetTile_At_OverlapBox(bounds.center(), bounds.extents());
}

// ---- copying another tile ---------------------------------------------------

std::string IsoTile::ColorInfo::KeyOf(Iso2DObject& sprite, const IsoTile& tile) {
  // Joins the names from the sprite up to and including the tile, then the sprite's name and the
  // number of its type. A Side_Y sprite Top below Body in a tile named T gives
  // "Top/Body/T/|Top|4". Siblings with the same name and type share a key.
  std::string key;
  for (engine::Transform* t = sprite.transform(); t != nullptr; t = t->parent()) {
    key += t->gameObject()->name();
    key += '/';
    if (t == tile.transform()) break;
  }
  key += '|';
  key += sprite.gameObject()->name();
  key += '|';
  key += std::to_string(static_cast<int>(sprite._Type));
  return key;
}

// The first colour stored under a key stays; a different one later only brings a warning, while an
// equal one passes silently. Sprites without a renderer are not recorded.
void IsoTile::ColorInfo::Add(Iso2DObject& sprite, const IsoTile& tile) {
  engine::SpriteRenderer* renderer = sprite.sprr();
  if (renderer == nullptr) return;
  const engine::Color color = renderer->color();
  const std::string key = KeyOf(sprite, tile);
  auto [it, added] = strictData.emplace(key, color);
  if (added) {
    lastKey_ = key;
  } else if (!(it->second == color)) {
    engine::Debug::LogWarning("Warrning : It already contains a value for the following key: [" + key + "]");
  }
  typeData.emplace(sprite._Type, color);  // the first colour of a type stays
}

// Falls back step by step: the exact key, then the first colour of the same type, then the colour
// of the last key added, and finally white. The warning comes once the first two have failed.
engine::Color IsoTile::ColorInfo::Get(Iso2DObject& sprite, const IsoTile& tile) const {
  const std::string key = KeyOf(sprite, tile);
  if (auto it = strictData.find(key); it != strictData.end()) return it->second;
  if (auto it = typeData.find(sprite._Type); it != typeData.end()) return it->second;
  engine::Debug::LogWarning("Warrning : Iso2DObject could not be found for the following key: [" + key + "]");
  if (auto it = strictData.find(lastKey_); it != strictData.end()) return it->second;
  return engine::Color::white();
}

namespace {

// Attachment sprites of the copies, grouped by collider group (first seen first).
std::vector<RegularCollider*> CopiedAttachmentGroups(IsoTile& tile, const std::vector<engine::GameObject*>& copies) {
  std::vector<RegularCollider*> groups;
  for (engine::GameObject* copy : copies) {
    auto visit = [&](Iso2DObject& sprite, int) {
      if (sprite.sprr() == nullptr || sprite.IsSideOfTile()) return;
      RegularCollider* rc = sprite.RC();
      // Groups on the tile object itself are left out, because moving one at random would move the
      // tile's body.
      if (rc == nullptr || rc->gameObject() == tile.gameObject()) return;
      if (std::find(groups.begin(), groups.end(), rc) == groups.end()) groups.push_back(rc);
    };
    VisitSprites(copy->transform(), 0, visit);
  }
  return groups;
}

// True when a sprite of `group` shows the same sprite with exactly the same
// world matrix as a sprite of another group of the list.
bool OverlapsAnotherGroup(RegularCollider* group, const std::vector<RegularCollider*>& groups) {
  for (const engine::Ref<Iso2DObject>& mine : group->Iso2Ds()) {
    if (!mine.IsAlive() || mine->sprr() == nullptr) continue;
    for (RegularCollider* other : groups) {
      if (other == group) continue;
      for (const engine::Ref<Iso2DObject>& theirs : other->Iso2Ds()) {
        if (!theirs.IsAlive() || theirs->sprr() == nullptr) continue;
        if (theirs->sprr()->sprite() != mine->sprr()->sprite()) continue;
        // Exact equality, so this catches sprites stacked precisely on each other and ignores
        // partial overlaps.
        if (theirs->transform()->localToWorldMatrix() == mine->transform()->localToWorldMatrix()) return true;
      }
    }
  }
  return false;
}

// A limit is needed since a group may have no free place; after the last try it stays where it
// landed.
constexpr int kRandomPlacementTries = 20;

}  // namespace

// Replaces the body, the attachments or both with copies from another tile. The order matters:
// colours are read while the old sprites are there, copies are made before old children go, and
// the tile set is applied once the new faces exist. Colours come after that, and sorting and
// snapping close the work.
void IsoTile::Copycat(IsoTile* from, bool bCopyBody, bool bCopyChild, bool _bKeepColor, bool bUndoable,
                      std::string_view undoName, bool /*bBasicallyClear*/, bool _bRandomAttachmentPosition) {
  if (!engine::IsAlive(from) || from == this || (!bCopyBody && !bCopyChild)) return;
  if (Velmora::Util::TemplateUtil::IsTemplate(this)) {
    Velmora::Util::UndoUtil::PrintNotSupportedMSG();
    return;
  }

  // Reported because the colliders are about to change, which makes re-tiles remembered for the
  // round out of date.
  RetileRound::NoteTileChange();
  ColorInfo colors;
  if (_bKeepColor) {
    auto remember = [&colors, this](Iso2DObject& sprite, int) { colors.Add(sprite, *this); };
    VisitSprites(transform(), 0, remember);
  }
  const std::vector<IsoLight*> lights = GetLights();

  std::vector<engine::Transform*> sourceChildren;
  for (int i = 0; i < from->transform()->childCount(); ++i) sourceChildren.push_back(from->transform()->GetChild(i));
  std::vector<engine::GameObject*> copies;
  for (engine::Transform* child : sourceChildren) {
    // Children that hold none of the wanted kinds of sprite are not copied.
    if (!KeepOrKick(child->gameObject(), bCopyBody, bCopyChild)) continue;
    engine::GameObject* copy = engine::Instantiate(child->gameObject(), transform(), false);
    if (copy == nullptr) continue;
    // The copy takes the original's name, so colour keys and scripts find it as before.
    copy->setName(child->gameObject()->name());
    copies.push_back(copy);
  }

  LightRecivers_RemoveAll(bUndoable);

  for (int i = transform()->childCount() - 1; i >= 0; --i) {
    engine::GameObject* child = transform()->GetChild(i)->gameObject();
    // The copies are children of this tile by now and would match the tests below, so they are
    // passed over.
    if (std::find(copies.begin(), copies.end(), child) != copies.end()) continue;
    // Old children go just for the kinds being copied: a copy of the attachments alone leaves
    // children that hold only body sprites in place.
    if (KeepOrKick(child, bCopyBody, false) || (!bGlobalOption_AddAttachment && KeepOrKick(child, false, bCopyChild)))
      engine::Object::Destroy(child);
  }

  // The source's tile set is taken over even when only attachments were copied. bSelfOnly is
  // false, so the neighbours re-tile as well.
  ChangeTileSet(engine::Ref<TileSetSprites>(from->tileSetSprites()), false, bUndoable, undoName, nullptr, -1);

  if (_bRandomAttachmentPosition) {
    const std::vector<RegularCollider*> groups = CopiedAttachmentGroups(*this, copies);
    for (RegularCollider* group : groups) {
      for (int attempt = 0; attempt < kRandomPlacementTries; ++attempt) {
        group->Randomize();
        if (!OverlapsAnotherGroup(group, groups)) break;
      }
    }
  }

  // Lights would be re-registered here (AddTarget) and refreshed; no lighting yet.
  (void)lights;
  LightRecivers_UpdateAll();

  if (_bKeepColor) {
    // Copied sprites find their old colour when path, name and type match; the others get the
    // fallbacks of ColorInfo::Get.
    auto restore = [&colors, this](Iso2DObject& sprite, int) {
      if (engine::SpriteRenderer* renderer = sprite.sprr()) renderer->setColor(colors.Get(sprite, *this));
    };
    VisitSprites(transform(), 0, restore);
  }

  if (IsometricSortingOrder* so = sortingOrder()) {
    // With isometric sorting in auto mode the order is computed anew; otherwise it is set back to
    // 0.
    if (IsoMap::isAutoISOMode())
      so->Update_SortingOrder(false);
    else
      so->Reset_SortingOrder(0, false);
  }
  if (GridCoordinates* coords = coordinates()) coords->Apply_SnapToGrid();
}

// ---- lighting (not part of the kit yet) --------------------------------------

std::vector<IsoLight*> IsoTile::GetLights() const { return {}; }

void IsoTile::LightRecivers_RemoveAll(bool /*bUndoable*/) {}

void IsoTile::LightRecivers_UpdateAll() {}

}  // namespace Velmora::Isometric
