/*
 * Finds the colliders that overlap a world box and describes each as a build source with a shape,
 * a transform, a size and an area. CollectSources puts them in a fixed order, drops those that do
 * not take part and lets the nearest markup change the area or leave the object out. FromCollider
 * then does the geometry for the ones that remain.
 */
#include "engine/navigation/NavMeshSourceCollector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {

Vector3 Absolute(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Rotation that turns local y onto the capsule's axis.
Quaternion AxisRotation(int direction) {
  if (direction == 0) return Quaternion::Euler(0, 0, -90);
  if (direction == 2) return Quaternion::Euler(90, 0, 0);
  return Quaternion::identity();
}

// Answers null when no markup applies. The pointer refers into `markups`, so it lasts only as long
// as that vector.
const NavMeshBuildMarkup* MarkupFor(const Transform& transform, const std::vector<NavMeshBuildMarkup>& markups) {
  const NavMeshBuildMarkup* found = nullptr;
  int depth = -1;
  // The nearest marked ancestor wins.
  for (const NavMeshBuildMarkup& markup : markups) {
    if (!markup.root || !markup.root->IsAlive() || !transform.IsChildOf(markup.root.get())) continue;
    int d = 0;
    // Depth counts the steps up to the top of the hierarchy. The candidates are all ancestors of
    // one transform, so the deepest is the nearest; for equal depth the earlier markup stays.
    for (const Transform* t = markup.root.get(); t != nullptr; t = t->parent()) ++d;
    if (d > depth) found = &markup, depth = d;
  }
  return found;
}

}  // namespace

NavMeshBuildSource NavMeshSourceCollector::FromCollider(Collider& collider, int area) {
  Transform& t = *collider.transform();
  NavMeshBuildSource source;
  source.area = area;
  source.component = Ref<Component>(&collider);
  if (auto* box = collider.As<BoxCollider>()) {
    source.shape = NavMeshBuildSourceShape::Box;
    // The matrix already carries the object's scale, so the box size stays in local units. Spheres
    // and capsules below use unit scale and put the scale into the size instead.
    source.transform = t.localToWorldMatrix();
    if (box->center() != Vector3::zero()) source.transform = source.transform * Matrix4x4::Translate(box->center());
    source.size = Absolute(box->size());
  } else if (auto* sphere = collider.As<SphereCollider>()) {
    const Vector3 scale = Absolute(t.lossyScale());
    source.shape = NavMeshBuildSourceShape::Sphere;
    source.transform = Matrix4x4::TRS(t.TransformPoint(sphere->center()), t.rotation(), Vector3::one());
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 2, 3) gives a diameter of 3.
    const float d = 2.0f * std::fabs(sphere->radius()) * std::max({scale.x, scale.y, scale.z});
    source.size = {d, d, d};
  } else if (auto* capsule = collider.As<CapsuleCollider>()) {
    const Vector3 scale = Absolute(t.lossyScale());
    const int axis = capsule->direction();
    source.shape = NavMeshBuildSourceShape::Capsule;
    source.transform = Matrix4x4::TRS(t.TransformPoint(capsule->center()), t.rotation() * AxisRotation(axis),
                                      Vector3::one());
    // The radius follows the larger scale of the two axes across the capsule, the height that of
    // its own axis. With direction 1, radius 0.5, height 2 and scale (1, 3, 2), the size is (2, 6,
    // 2). The height never drops below the diameter.
    const float d = 2.0f * std::fabs(capsule->radius()) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    source.size = {d, std::max(d, std::fabs(capsule->height()) * scale[axis]), d};
  }
  return source;
}

void NavMeshSourceCollector::CollectSources(const Bounds& includedWorldBounds, int includedLayerMask,
                                            int defaultArea, const std::vector<NavMeshBuildMarkup>& markups,
                                            std::vector<NavMeshBuildSource>& results) {
  std::vector<Collider*> found =
      Physics::OverlapBox(includedWorldBounds.center(), includedWorldBounds.extents(), Quaternion::identity(),
                          includedLayerMask, QueryTriggerInteraction::Ignore);
  // Overlap answers come in no fixed order; builds must not depend on it.
  std::sort(found.begin(), found.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  results.reserve(results.size() + found.size());
  for (Collider* collider : found) {
    GameObject* object = collider->gameObject();
    if (object == nullptr || collider->isTrigger() || !object->activeInHierarchy()) continue;
    if ((includedLayerMask & (1 << object->layer())) == 0) continue;
    int area = defaultArea;
    if (const NavMeshBuildMarkup* markup = MarkupFor(*collider->transform(), markups)) {
      // Only the nearest markup counts: one that does not ignore its objects brings them back
      // under an ignored ancestor.
      if (markup->ignoreFromBuild) continue;
      if (markup->overrideArea) area = markup->area;
    }
    results.push_back(FromCollider(*collider, area));
  }
}

}  // namespace engine
