/*
 * Builds one camera's batches in three steps: Prepare fills keys_, quads_ and visible_ with one
 * entry per registry slot, order_ turns the keys into a draw order of slots, and BatchVisible
 * feeds the visible quads to the batcher in that order. Slots tie the arrays together, so the
 * registry must not change during a build. The objects the batches point at are then referenced
 * until the next build.
 */
#include "engine/render/SpriteDrawList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteRendererRegistry.h"

namespace engine {
namespace {

// The culling mask has one bit per layer: an object on layer 5 passes only if bit 5 (value 32) is
// set.
bool Drawable(const SpriteRenderer& renderer, int cullingMask) {
  if (!renderer.IsAlive() || !renderer.enabled()) return false;
  const GameObject* object = renderer.gameObject();
  if (object == nullptr || !object->activeInHierarchy()) return false;
  return (cullingMask & (1 << object->layer())) != 0;
}

// Outside when all four corners lie beyond one and the same clip plane.
bool InsideView(const SpriteBatcher::Quad& quad, const Matrix4x4& m) {
  // One bit per clip plane. A bit survives the ANDs only if every corner is beyond that plane, so
  // a quad whose corners are outside different planes is kept: it may cross the view, and at worst
  // an unseen quad is drawn.
  unsigned all = 0x3F;
  for (const Vector3& p : quad.corners) {
    const float x = m.m00 * p.x + m.m01 * p.y + m.m02 * p.z + m.m03;
    const float y = m.m10 * p.x + m.m11 * p.y + m.m12 * p.z + m.m13;
    const float z = m.m20 * p.x + m.m21 * p.y + m.m22 * p.z + m.m23;
    const float w = m.m30 * p.x + m.m31 * p.y + m.m32 * p.z + m.m33;
    // Comparing against w in clip space avoids the perspective division, so a w of zero needs no
    // special case. With x = -3 and w = 2 the left bit is set.
    const unsigned outside = (x < -w) | (x > w) << 1 | (y < -w) << 2 | (y > w) << 3 | (z < -w) << 4 | (z > w) << 5;
    all &= outside;
    if (all == 0) return true;
  }
  return false;
}

}  // namespace

void SpriteDrawList::Build(const Camera& camera, const Matrix4x4& viewProjection) {
  Prepare(camera, viewProjection);
  // Removal can move a renderer to another slot, so an order kept from an older version may name
  // the wrong one. registryVersion_ starts at 0 and the registry at 1, so the first build always
  // counts as changed.
  const bool membershipChanged = registryVersion_ != SpriteRendererRegistry::version();
  registryVersion_ = SpriteRendererRegistry::version();
  order_.Update(keys_, membershipChanged);
  // Must be reset before BatchVisible, which counts drawn and textureChanges upwards from here.
  stats_ = {};
  stats_.renderers = keys_.size();
  stats_.resorted = order_.lastChanged();
  stats_.fullSort = order_.lastWasFullSort();
  BatchVisible();
}

void SpriteDrawList::Prepare(const Camera& camera, const Matrix4x4& viewProjection) {
  const Transform* view = camera.transform();
  const Vector3 eye = view != nullptr ? view->position() : Vector3::zero();
  const Vector3 forward = view != nullptr ? view->forward() : Vector3::forward();
  const int mask = camera.cullingMask();
  const auto renderers = SpriteRendererRegistry::all();
  keys_.resize(renderers.size());
  quads_.resize(renderers.size());
  visible_.resize(renderers.size());
  // Has to precede the MakeQuad calls below, which store indices into the table it empties.
  batcher_.BeginQuads();
  // Neighbours mostly share a layer: look its value up only when the id changes.
  int layerId = 0, layerValue = SortingLayer::GetLayerValueFromID(0);
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    const SpriteRenderer& r = *renderers[i];
    if (r.sortingLayerID() != layerId) {
      layerId = r.sortingLayerID();
      layerValue = SortingLayer::GetLayerValueFromID(layerId);
    }
    const Transform* t = r.transform();
    const Matrix4x4* world = t != nullptr ? &t->localToWorldMatrix() : nullptr;
    // Depth along the view direction, not straight-line distance: with the eye at z = -10 looking
    // along +z, an object at z = 5 is at 15 however far it is to the side.
    const float distance = world != nullptr ? Vector3::Dot(world->GetPosition() - eye, forward) : 0.0f;
    // Hidden renderers get a key too, so the order covers all slots and a renderer coming into
    // view already has its place.
    keys_[i] = SortKey::Make(layerValue, r.sortingOrder(), distance,
                             static_cast<std::uint32_t>(r.GetInstanceID()));
    // The order of the tests matters: InsideView reads the corners MakeQuad has just written. When
    // an earlier test fails, quads_[i] may hold an older quad, so it is only to be read where
    // visible_[i] is set.
    visible_[i] = Drawable(r, mask) && batcher_.MakeQuad(r, *world, quads_[i]) &&
                  InsideView(quads_[i], viewProjection);
  }
}

void SpriteDrawList::BatchVisible() {
  // Empties vertices and batches but not the state table, which the prepared quads still index.
  batcher_.Clear();
  const auto order = order_.order();
  // Draw order jumps around the slot arrays: fetch a few quads ahead.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + kAhead < order.size()) __builtin_prefetch(&quads_[order[i + kAhead]]);
    const std::uint32_t slot = order[i];
    if (!visible_[slot]) continue;
    batcher_.Add(quads_[slot]);
    ++stats_.drawn;
  }
  const auto batches = batcher_.batches();
  stats_.batches = batches.size();
  // Compares each batch with the one before, so the first is not counted: textures A, A, B, A make
  // 2 changes.
  for (std::size_t i = 1; i < batches.size(); ++i)
    if (batches[i].texture != batches[i - 1].texture) ++stats_.textureChanges;
  HoldBatchObjects();
}

// Material and properties may be null in a batch, hence the test in hold. The const_cast is there
// only to take a reference; the objects are not modified here.
void SpriteDrawList::HoldBatchObjects() {
  batchObjects_.clear();
  auto hold = [this](const Object* object) {
    if (object != nullptr) batchObjects_.emplace_back(const_cast<Object*>(object));
  };
  for (const DrawBatch& batch : batcher_.batches()) {
    hold(batch.texture);
    hold(batch.shader);
    hold(batch.material);
    hold(batch.properties);
  }
}

}  // namespace engine
