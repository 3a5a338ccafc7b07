#pragma once

#include <vector>

#include "engine/math/Vector2.h"

namespace engine {

class Collider2D;

// 2D settings and overlap queries. Queries see colliders in the 2D world
// (enabled, active, body simulated) whose object's layer is in
// `layerMask`, triggers only while queriesHitTriggers (default true).
// Touching counts as overlapping. The single-result forms answer the
// collider with the lowest z, the earliest made among equals.
class Physics2D {
 public:
  static constexpr int kAllLayers = -1;

  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);

  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  static Collider2D* OverlapPoint(const Vector2& point, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(const Vector2& point, int layerMask = kAllLayers);
  static Collider2D* OverlapCircle(const Vector2& point, float radius, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapCircleAll(const Vector2& point, float radius, int layerMask = kAllLayers);
  // A box of `size` centred on `point`, turned by `angle` degrees about z.
  static Collider2D* OverlapBox(const Vector2& point, const Vector2& size, float angle, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapBoxAll(const Vector2& point, const Vector2& size, float angle,
                                                int layerMask = kAllLayers);
};

}  // namespace engine
