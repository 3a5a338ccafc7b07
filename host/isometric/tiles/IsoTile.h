#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Sprite.h"
#include "host/isometric/tiles/AttachedIso2Ds.h"
#include "host/isometric/tiles/Iso2DObject.h"
#include "host/movement/InGameDirection.h"

namespace Velmora::Isometric {

class GridCoordinates;
class IsoTileBulk;
class IsometricSortingOrder;
class TileSetSprites;
class IsoLight;

// One cell of the map: finds its faces and attachments, its neighbours in
// the eight screen directions and its bounds, and can take over the body or
// the attachments of another tile. Tiles are found through physics queries
// on their collider groups; there is no separate tile index.
class IsoTile : public engine::Behaviour {
  ENGINE_OBJECT(IsoTile, Behaviour)

 public:
  using Type = Iso2DObject::Type;
  // Allowed / excepted tile lists of the tile-set update; nullptr = not given.
  using TileList = std::vector<IsoTile*>;

  // Colour memory used while copying another tile with colours kept.
  class ColorInfo {
   public:
    std::map<std::string, engine::Color> strictData;
    std::map<Type, engine::Color> typeData;

    // The key of a sprite: the names from its object up to and including the
    // tile object, then the sprite object's name and its type.
    static std::string KeyOf(Iso2DObject& sprite, const IsoTile& tile);
    // Remembers the sprite's colour under its key and under its type; the
    // first colour of a key stays (a different one logs a warning).
    void Add(Iso2DObject& sprite, const IsoTile& tile);
    // The colour for a sprite: by key, else by type, else (with a warning)
    // the colour of the last stored key, else white.
    engine::Color Get(Iso2DObject& sprite, const IsoTile& tile) const;

   private:
    std::string lastKey_;
  };

  IsoTile();
  ~IsoTile() override;

  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }
  void OnDestroy() override;

  // When copying attachments from another tile, keep this tile's own.
  static bool bGlobalOption_AddAttachment;

  // Serialised: the tile set this tile belongs to (none: no autotiling).
  engine::Ref<TileSetSprites> _tileSetSprites;
  // Caches, filled on first use.
  engine::Ref<GridCoordinates> _coordinates;
  engine::Ref<IsoTileBulk> _bulk;
  engine::Ref<IsometricSortingOrder> _so;

  GridCoordinates* coordinates();
  IsoTileBulk* Bulk();
  IsometricSortingOrder* sortingOrder();
  TileSetSprites* tileSetSprites() const noexcept { return _tileSetSprites.get(); }
  void setTileSetSprites(engine::Ref<TileSetSprites> sprites);
  // Every sprite of the tile in hierarchy order with its depth; built fresh.
  AttachedIso2Ds AttachedList() const;

  // The tile on the object or one of its active descendants, else on its ancestors.
  static IsoTile* Find(engine::GameObject* go);

  Iso2DObject* GetSideObject(Type type) const;
  // An empty list means Obstacle, Overlay and the four faces.
  std::vector<Iso2DObject*> GetSideObjects(std::span<const Type> types = {}) const;
  void GetSideObjects(std::span<const Type> types, std::vector<Iso2DObject*>& out) const;

  // The box around the collider groups of the listed sprites.
  engine::Bounds GetBounds(std::span<const Type> types);
  // Every collider on and below the tile (disabled ones too), grown by the grid tolerance.
  engine::Bounds GetBounds();
  // The tile's body box (its four face kinds).
  engine::Bounds GetBounds_SideOnly();

  void Update_SortingOrder();

  static void UpdateTileSet(IsoTile* _tile, bool bSelfOnly = false, bool bRecordForUndo = false,
                            std::string_view undoName = {}, const TileList* allowedTiles = nullptr,
                            const TileList* exceptedTiles = nullptr, int iLayerMask = -1);
  static void UpdateTileSet(std::span<IsoTile* const> _tiles, bool bSelfOnly, bool bRecordForUndo,
                            std::string_view undoName, const TileList* TileRestrictions);

  // Re-tiles the current neighbours as if this tile were gone.
  void UpdateTileSet_LastNeighbours(bool bRecordForUndo, std::string_view undoName, int iLayerMask = -1);
  // Re-tiles this tile and its neighbours after the next frame's updates.
  void NextUpdateTileSprite(bool bRecordForUndo = false, std::string_view undoName = {});

  static IsoTile* FindNeighbourTile(IsoTile* _this, Velmora::Util::InGameDirection _dir,
                                    const TileList* allowedTiles = nullptr,
                                    const TileList* exceptedTiles = nullptr, int iLayerMask = -1);

  // Shows the sprite on the top and union faces; none only with bNullable.
  void ChangeBaseSprite(engine::Ref<engine::Sprite> newSprite, bool bNullable = false,
                        bool bRecordForUndo = false, std::string_view undoName = {});
  bool ChangeTileSet(engine::Ref<TileSetSprites> newSprites, bool bSelfOnly = false, bool bRecordForUndo = false,
                     std::string_view undoName = {}, const TileList* TileRestrictions = nullptr,
                     int iLayerMask = -1);
  void Flip(bool xAxis, bool yAxis);

  bool IsAccumulatedTile_Collider(const engine::Vector3& _direction);
  void Clear_Attachment(bool bCanUndo, bool bSaveBasicOverlay);
  void Copycat(IsoTile* from, bool bCopyBody, bool bCopyChild, bool _bKeepColor = true,
               bool bUndoable = false, std::string_view undoName = {}, bool bBasicallyClear = false,
               bool _bRandomAttachmentPosition = false);

  // Lighting hooks. Lighting is not part of the kit yet: no lights, no receivers.
  std::vector<IsoLight*> GetLights() const;
  void LightRecivers_RemoveAll(bool bUndoable = false);
  void LightRecivers_UpdateAll();

  // True when the object or a descendant carries a body sprite (bIncludeSide)
  // or a collider attachment (bIncludeAttachment).
  static bool KeepOrKick(engine::GameObject* go, bool bIncludeSide, bool bIncludeAttachment);

  // Distinct tiles of every collider overlapping the box (all layers).
  static std::vector<IsoTile*> GetTile_At_OverlapBox(const engine::Vector3& vCentor,
                                                     const engine::Vector3& vHalfExtents);
  static std::vector<IsoTile*> GetTile_At_OverlapBox(const engine::Bounds& bounds);

 protected:
  void OnDeath() override;

 private:
  // What NextUpdateTileSprite runs: UpdateTileSet(this) without repeating
  // re-tiles of the current RetileRound.
  void DeferredUpdateTileSet();

  // The neighbours a re-tile found, for re-tiling them in turn.
  struct Ring {
    std::array<IsoTile*, 8> tiles{};
    int count = 0;
  };

  // Re-tiles the tile alone and fills `ring`; false when it takes no part.
  static bool RetileSelf(IsoTile* tile, bool bRecordForUndo, std::string_view undoName,
                         const TileList* allowedTiles, const TileList* exceptedTiles, int iLayerMask, Ring& ring);
  // The neighbour among the hits of one column probe (sorted here by distance).
  static IsoTile* ChooseNeighbour(IsoTile* _this, std::vector<engine::RaycastHit>& hits,
                                  const TileList* allowedTiles, const TileList* exceptedTiles);
  // RetileSelf once per round; the ring found then, or nullptr.
  static const Ring* RetileOncePerRound(IsoTile* tile);

  std::uint64_t retiledInRound_ = 0;
  bool retiledTookPart_ = false;
  Ring retiledRing_;
};

}  // namespace Velmora::Isometric
