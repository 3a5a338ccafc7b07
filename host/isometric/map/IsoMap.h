#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "host/luaservices/Singleton.h"

namespace Velmora::Isometric {

class Grid;

// The world's settings: sorting mode and weights, ground offset of standing
// objects, reference pixel density and view angle. The map is the scene
// singleton found through the base (cached, else the first one in the loaded
// scenes); it is never created on demand, so "no map" is a real state and
// the static queries answer for it.
class IsoMap : public Corvane::Singleton<IsoMap> {
  ENGINE_OBJECT(IsoMap, Corvane::Singleton<IsoMap>)

 public:
  // The map root comes from a stored scene or template; a lookup never makes one.
  static constexpr bool kCreatedFromTemplate = true;

  static inline float fResolution = 100.0f;
  static inline float fOnGroundOffset_Default = 0.5f;
  static inline engine::Vector3 vMAXResolution{100.0f, 100.0f, 100.0f};
  // View angle in degrees (x: tilt about x, y: turn about up) without a map.
  static inline engine::Vector2 DefaultTileAngle{30.0f, -45.0f};

  IsoMap();
  ~IsoMap() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

  // The map, or nullptr when there is none. A map registers itself when it
  // wakes; without one the scenes are searched at most once per frame, since
  // every sort and conversion asks.
  static IsoMap* Map();

  // A map exists and sorts isometrically.
  static bool isAutoISOMode();
  // Always the negation of isAutoISOMode.
  static bool isNormalSOMode() { return !isAutoISOMode(); }
  static bool isUsingGlobalGroundOffset();
  // The map's fOnGroundOffset when it uses the global ground offset, else 0.
  static float fCurrentOnGroundOffset();
  // The map's TileAngle, or DefaultTileAngle.
  static engine::Vector2 Angle();

  // Up times fOnGroundOffset.
  engine::Vector3 VOnGroundOffset() const;
  // The Grid on the map's own object, looked up once.
  Grid* gGrid();

  // The view direction (forward turned by Euler (x, y, 0) of vTileAngle)
  // times fFudge: moving a sprite along it changes its depth, not where it
  // shows on screen.
  static engine::Vector3 vDepthFudge(float fFudge, const engine::Vector2& vTileAngle);
  // The same with the map's angle (DefaultTileAngle without a map).
  static engine::Vector3 vDepthFudge(float fFudge) { return vDepthFudge(fFudge, Angle()); }

  engine::Vector3 fResolutionOfIsometric = vMAXResolution;
  bool bUseIsometricSorting = true;
  bool bUseGroundObjectOffset = false;
  float fOnGroundOffset = fOnGroundOffset_Default;
  float ReferencePPU = 128.0f;
  engine::Ref<Grid> _grid;
  engine::Vector2 TileAngle = DefaultTileAngle;

 protected:
  void OnDeath() override;

 private:
  static inline int noMapFrame_ = -1;
};

}  // namespace Velmora::Isometric
