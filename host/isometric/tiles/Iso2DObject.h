#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Sprite.h"
#include "host/isometric/sorting/Iso2DBase.h"

namespace Velmora::Isometric {

class IsoTile;
class RegularCollider;
class SubColliderHelper;

// The sprite component of every tile face and every sprite attached to a
// tile. It records what kind of sprite it is and the small depth shift
// (along the view direction) applied to it.
class Iso2DObject : public Iso2DBase {
  ENGINE_OBJECT(Iso2DObject, Iso2DBase)

 public:
  // Values 2 to 5 are the tile's faces.
  enum class Type : std::int32_t {
    Overlay = 0,
    Obstacle = 1,
    Side_Union = 2,
    Side_X = 3,
    Side_Y = 4,
    Side_Z = 5,
    Through = 6,
  };

  Iso2DObject();
  ~Iso2DObject() override;

  // Serialised.
  bool bGroundOffsetMark = false;
  float fDepthFudge = -0.01f;
  Type _Type = Type::Overlay;

  // Caches, filled on first use.
  engine::Ref<IsoTile> _tile;
  engine::Ref<RegularCollider> _rc;

  // The tile above this sprite; when there is none and the whole path to
  // the root is active, logs the two "descendant of RegularCollider" warnings.
  IsoTile* Tile();
  // The nearest collider group on this object or above it.
  RegularCollider* RC();
  // The nearest collider-group base on this object or above it.
  SubColliderHelper* SC() const;

  float FDepthFudge() const noexcept { return fDepthFudge; }
  // Moves the sprite along the view direction by the change, so that
  // GetPosition_WithoutFudge stays where it was.
  void setFDepthFudge(float fudge);

  Type type() const noexcept { return _Type; }

  // The view angle in degrees used for the depth shift.
  engine::Vector2 IsometricAngle();
  // Where the sprite would be without its depth shift.
  engine::Vector3 GetPosition_WithoutFudge();

  bool IsSideOfTile() const noexcept;
  bool IsUnionSide() const noexcept { return _Type == Type::Side_Union; }
  bool IsXYZSide() const noexcept;
  bool IsOverlay() const noexcept { return _Type == Type::Overlay; }
  // Its collider group sits on the tile object itself (the tile's body).
  bool IsTileRCAttachment();
  // Not a face, and its collider group sits below the tile object.
  bool IsColliderAttachment();
  bool IsAttachment();

  // The object that goes when this sprite is removed (see DestoryObject).
  engine::GameObject* GetDestoryParentObject(bool bJustDoIt);
  // Destroys GetDestoryParentObject(bJustDoIt) (deferred); answers true.
  bool DestoryObject(bool bCanUndo, bool bJustDoIt);
  // Sets the renderer's sprite; false when it already shows it (or has no renderer).
  bool ChangeSprite(engine::Ref<engine::Sprite> newSprite, bool bKeepChildLoosyScale = false,
                    bool bRecordForUndo = false, std::string_view undoName = {});

 protected:
  void OnDeath() override;

 private:
  // The tile above, cached, without the missing-tile warnings of Tile().
  IsoTile* TileQuietly();
};

}  // namespace Velmora::Isometric
