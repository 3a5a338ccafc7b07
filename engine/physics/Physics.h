#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

// Scene queries against the colliders that are enabled and active. Every
// query first syncs colliders whose transforms changed, so it sees all moves
// made before it in the same frame.
//
// - Layer masks are ints; the default takes all layers.
// - Nearest-hit queries (Raycast, BoxCast, SphereCast, CapsuleCast with a
//   hit) answer the exact nearest; "All" and "NonAlloc" queries answer hits
//   in no particular order (NonAlloc fills at most the buffer's size and
//   answers the count stored).
// - Rays do not hit colliders they start inside. Sweeps that start
//   overlapping a collider report it with distance 0, point zero and normal
//   -direction. A zero direction finds nothing.
// - Distances are capped at kMaxDistance (infinity is the default).
// - Axis-aligned box overlaps and sweeps take the broadphase fast path
//   (BoxQueries) unless setFastBoxQueries(false).
class Physics {
 public:
  static constexpr int kAllLayers = -1;
  static constexpr int kIgnoreRaycastLayer = 1 << 2;
  static constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr float kMaxDistance = 100000.0f;
  using Triggers = QueryTriggerInteraction;

  // Acceleration of free Rigidbodies and of CharacterController.SimpleMove;
  // (0, -9.81, 0) by default. A change takes effect at the next step.
  static Vector3 gravity();
  static void setGravity(const Vector3& gravity);
  // What UseGlobal means; true by default.
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool hit);
  static bool fastBoxQueries();
  static void setFastBoxQueries(bool fast);

  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = kAllLayers,
                      Triggers triggers = Triggers::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers,
                      Triggers triggers = Triggers::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                      Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, int layerMask = kAllLayers,
                                            Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                             float maxDistance = kInfinity, int layerMask = kAllLayers,
                             Triggers triggers = Triggers::UseGlobal);

  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                      const Quaternion& orientation = Quaternion::identity(), float maxDistance = kInfinity,
                      int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation = Quaternion::identity(), float maxDistance = kInfinity,
                      int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> BoxCastAll(const Vector3& center, const Vector3& halfExtents,
                                            const Vector3& direction,
                                            const Quaternion& orientation = Quaternion::identity(),
                                            float maxDistance = kInfinity, int layerMask = kAllLayers,
                                            Triggers triggers = Triggers::UseGlobal);
  static int BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             std::span<RaycastHit> results, const Quaternion& orientation = Quaternion::identity(),
                             float maxDistance = kInfinity, int layerMask = kAllLayers,
                             Triggers triggers = Triggers::UseGlobal);
  // Unrotated boxes of one size swept the same way from several centres, in
  // one query: hits[i] receives what BoxCastAll from centers[i] answers, in
  // the same order (appended). Cheaper than one cast each when the boxes lie
  // close together, as the neighbour probes of a tile do.
  static void BoxCastAllInto(std::span<const Vector3> centers, const Vector3& halfExtents, const Vector3& direction,
                             std::span<std::vector<RaycastHit>> hits, float maxDistance = kInfinity,
                             int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);

  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = kAllLayers,
                         Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = kInfinity, int layerMask = kAllLayers,
                                               Triggers triggers = Triggers::UseGlobal);

  // The capsule between the centres of its two caps, point1 and point2.
  static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                          Triggers triggers = Triggers::UseGlobal);
  static std::vector<RaycastHit> CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance = kInfinity,
                                                int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);

  static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation = Quaternion::identity(),
                                           int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation = Quaternion::identity(), int layerMask = kAllLayers,
                                Triggers triggers = Triggers::UseGlobal);
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                                              Triggers triggers = Triggers::UseGlobal);
  static int OverlapSphereNonAlloc(const Vector3& position, float radius, std::span<Collider*> results,
                                   int layerMask = kAllLayers, Triggers triggers = Triggers::UseGlobal);
  static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation = Quaternion::identity(), int layerMask = kAllLayers,
                       Triggers triggers = Triggers::UseGlobal);
  static bool CheckSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                          Triggers triggers = Triggers::UseGlobal);

  // Trigger pairs between the two layers are not reported and character
  // controllers on one pass through colliders on the other (queries are not
  // affected).
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Syncs changed transforms now (queries do it themselves).
  static void SyncTransforms();
};

}  // namespace engine
