/*
 * Answers overlap queries against the 2D world by testing its colliders one after another. Each
 * "All" query builds a test and hands it to the shared scan, which syncs shapes, filters by
 * trigger rule and layer, and collects the matches. The single-result forms run the same query and
 * let Nearest choose one. The trigger setting is shared by all of these queries.
 */
#include "engine/physics2d/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2DWorld.h"

namespace engine {
namespace {

bool hitTriggers = true;

bool Candidate(const Collider2D& c, int layerMask) {
  if (!Physics2DWorld::Takes(c)) return false;
  if (c.isTrigger() && !hitTriggers) return false;
  // Each layer is one bit: mask 9 (bits 0 and 3) takes layers 0 and 3, and -1 takes them all.
  return (layerMask & (1 << c.gameObject()->layer())) != 0;
}

template <class Test>
std::vector<Collider2D*> All(int layerMask, Test test) {
  Physics2DWorld& world = Physics2DWorld::Instance();
  // The tests read cached world shapes, so moved or edited colliders must be brought up to date
  // before the scan.
  world.Sync();
  std::vector<Collider2D*> out;
  for (Collider2D* c : world.colliders())
    if (Candidate(*c, layerMask) && test(*c)) out.push_back(c);
  return out;
}

// Picks the lowest z, and the earliest created on a tie, so the choice does not depend on list
// order. For z 0, -1, -1 with creation orders 3, 7, 5 it picks the one with order 5. An empty list
// gives nullptr.
Collider2D* Nearest(const std::vector<Collider2D*>& found) {
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (Collider2D* c : found) {
    const float z = c->transform()->position().z;
    if (best == nullptr || z < bestZ || (z == bestZ && c->creationOrder() < best->creationOrder())) {
      best = c;
      bestZ = z;
    }
  }
  return best;
}

// Builds the probe quad by rotating each corner about the box's centre, then adding the centre.
// With size (2, 1) and 90 degrees, corner (-1, -0.5) turns to (0.5, -1) relative to `point`.
Shape2D Box(const Vector2& point, const Vector2& size, float angle) {
  const float rad = angle * Mathf::Deg2Rad;
  const float c = std::cos(rad);
  const float s = std::sin(rad);
  const Vector2 h(size.x * 0.5f, size.y * 0.5f);
  const Vector2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  std::array<Vector2, 4> points;
  for (std::size_t i = 0; i < 4; ++i)
    points[i] = Vector2(point.x + corners[i].x * c - corners[i].y * s, point.y + corners[i].x * s + corners[i].y * c);
  return Shape2D::Quad(points);
}

}  // namespace

bool Physics2D::queriesHitTriggers() { return hitTriggers; }
void Physics2D::setQueriesHitTriggers(bool hit) { hitTriggers = hit; }

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  Physics2DWorld::Instance().SetIgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
  return Physics2DWorld::Instance().GetIgnoreLayerCollision(layer1, layer2);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vector2& point, int layerMask) {
  return All(layerMask, [&point](const Collider2D& c) { return c.worldShape().Contains(point); });
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask) {
  return Nearest(OverlapPointAll(point, layerMask));
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(const Vector2& point, float radius, int layerMask) {
  // Built once outside the lambda; capturing it by reference works because All runs the test
  // before it returns.
  const Shape2D probe = Shape2D::Circle(point, radius);
  return All(layerMask, [&probe](const Collider2D& c) { return Shape2D::Overlap(c.worldShape(), probe); });
}

Collider2D* Physics2D::OverlapCircle(const Vector2& point, float radius, int layerMask) {
  return Nearest(OverlapCircleAll(point, radius, layerMask));
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(const Vector2& point, const Vector2& size, float angle,
                                                  int layerMask) {
  const Shape2D probe = Box(point, size, angle);
  return All(layerMask, [&probe](const Collider2D& c) { return Shape2D::Overlap(c.worldShape(), probe); });
}

Collider2D* Physics2D::OverlapBox(const Vector2& point, const Vector2& size, float angle, int layerMask) {
  return Nearest(OverlapBoxAll(point, size, angle, layerMask));
}

}  // namespace engine
