/*
 * Keeps a tree of local poses and derives world poses from it on demand. Local setters store their
 * value and call MarkChanged, which takes a new stamp and marks the subtree dirty; position,
 * rotation and the matrices go through EnsureWorld, which rebuilds the cache. World setters first
 * convert into the parent's space, so the local values stay the only source of truth. SetParent
 * relinks the child lists, scene root lists and reference counts, then settles the pose, and sends
 * its notices last.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManagerState.h"

namespace engine {
namespace {

// Change stamps: a transform has changed when it or an ancestor was stamped
// after the transform's own flag was last cleared.
std::uint64_t lastStamp = 0;

// A parent axis scaled to zero has no inverse, so the child's local scale on that axis becomes 0
// instead of infinity or NaN.
float SafeDivide(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

}  // namespace

// The first stamp is above the initial clearedStamp_ of 0, so a new transform reports hasChanged
// until someone clears it.
Transform::Transform() : changedStamp_(++lastStamp) {}

Transform::~Transform() { DropListeners(); }

void Transform::OnDeath() {
  DropListeners();
  Component::OnDeath();
}

void Transform::DropListeners() {
  // Listeners are not owned here and may outlive the transform, so their back pointers are cleared
  // before the list is. A second call, from the destructor after OnDeath, finds the list empty.
  listeners_.ForEach([](TransformListener& listener) { listener.transform_ = nullptr; });
  listeners_.Clear();
}

void Transform::MarkChanged() {
  // The stamp is taken even when the transform is already dirty, because the walk below returns
  // early then and hasChanged must still notice the change.
  changedStamp_ = ++lastStamp;
  MarkWorldDirty();
}

// A dirty transform's descendants are always dirty, so the walk stops there.
void Transform::MarkWorldDirty() {
  if (worldDirty_) return;
  // Set before the listeners run, so a change made from inside a callback to this still dirty
  // transform stops at the check above instead of recursing.
  worldDirty_ = true;
  if (!listeners_.empty()) TellListeners();
  for (Transform* child : children_) child->MarkWorldDirty();
}

void Transform::TellListeners() {
  listeners_.ForEach([](TransformListener& listener) {
    // A listener already pending is not told again, so several changes in a row cost it one
    // notice. The flag is raised before the callback for the same reason.
    if (listener.pending_) return;
    listener.pending_ = true;
    listener.OnTransformChanged();
  });
}

void Transform::EnsureWorld() const {
  if (!worldDirty_) return;
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_ != nullptr) {
    // The parent must be current before its cache is read; the recursion ends at the first clean
    // ancestor. With a parent at x = 10 and scale 2, unrotated, a child at local x = 1 lands at
    // world x = 10 + 2 * 1 = 12.
    parent_->EnsureWorld();
    world_ = parent_->world_ * local;
    // Rotations are multiplied on their own rather than extracted from the matrix, so scale never
    // enters them.
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
}

void Transform::setLocalPosition(const Vector3& position) {
  localPosition_ = position;
  MarkChanged();
}

void Transform::setLocalRotation(const Quaternion& rotation) {
  // Normalising on each store keeps rounding errors from piling up when Rotate multiplies onto the
  // stored value again and again.
  localRotation_ = rotation.normalized();
  MarkChanged();
}

void Transform::setLocalScale(const Vector3& scale) {
  localScale_ = scale;
  MarkChanged();
}

Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::setLocalEulerAngles(const Vector3& degrees) { setLocalRotation(Quaternion::Euler(degrees)); }

void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  localPosition_ = position;
  localRotation_ = rotation.normalized();
  MarkChanged();
}

Vector3 Transform::position() const {
  EnsureWorld();
  return world_.GetPosition();
}

void Transform::setPosition(const Vector3& position) {
  // Only the parent's matrix is inverted; this transform's own rotation and scale play no part.
  // Under an unrotated parent at x = 10 with scale 2, world x = 12 becomes local (12 - 10) / 2 =
  // 1.
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
  MarkChanged();
}

Quaternion Transform::rotation() const {
  EnsureWorld();
  return worldRotation_;
}

void Transform::setRotation(const Quaternion& rotation) {
  // World rotation is parent * local, so local is the parent's inverse times the wanted world
  // rotation, in that order.
  const Quaternion local = parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation;
  setLocalRotation(local);
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::setEulerAngles(const Vector3& degrees) { setRotation(Quaternion::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
  localRotation_ = (parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation).normalized();
  MarkChanged();
}

Vector3 Transform::lossyScale() const {
  if (parent_ == nullptr) return localScale_;
  // Multiplies axis by axis up the chain and ignores rotation: parent (2, 1, 1) and local (3, 1,
  // 1) give (6, 1, 1).
  return Vector3::Scale(parent_->lossyScale(), localScale_);
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  EnsureWorld();
  return world_;
}

// The inverse is computed anew on each call; only the forward matrix is cached.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::right() const { return rotation() * Vector3::right(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
void Transform::setRight(const Vector3& direction) {
  setRotation(Quaternion::FromToRotation(Vector3::right(), direction));
}
void Transform::setUp(const Vector3& direction) { setRotation(Quaternion::FromToRotation(Vector3::up(), direction)); }
void Transform::setForward(const Vector3& direction) { setRotation(Quaternion::LookRotation(direction)); }

// An index outside 0 to size appends. The child must already be unlinked from its former parent or
// root list, since nothing is removed here. The Retain is paired with the Release in DetachChild.
void Transform::AttachChild(Transform* child, int index) {
  const auto size = static_cast<int>(children_.size());
  const int at = index < 0 || index > size ? size : index;
  children_.insert(children_.begin() + at, child);
  child->parent_ = this;
  child->gameObject()->Retain();
}

void Transform::DetachChild(Transform* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return;
  children_.erase(found);
  child->parent_ = nullptr;
  GameObject* object = child->gameObject();
  // The order matters: the queue is handed a Ref while the child list's own reference still keeps
  // the object alive.
  DestroyQueue::instance().Bury(Ref<Object>(object));
  object->Release();
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* object = gameObject();
  if (object == nullptr || !IsAlive() || object->destroying_) return false;
  // Asking for the current parent succeeds without a new stamp, a pose change or notices.
  if (parent == parent_) return true;
  if (parent != nullptr) {
    GameObject* parentObject = parent->gameObject();
    if (parentObject == nullptr || !parent->IsAlive() || parentObject->destroying_) {
      Debug::LogWarning("SetParent: the new parent of '" + object->name() + "' has been destroyed");
      return false;
    }
    // IsChildOf counts the transform itself, so this also refuses making it its own parent.
    if (parent->IsChildOf(this)) {
      Debug::LogWarning("SetParent: '" + parentObject->name() + "' lies below '" + object->name() +
                        "'; a transform cannot become its own ancestor");
      return false;
    }
  }
  Vector3 worldPosition, worldScale;
  Quaternion worldRotation;
  // World values are computed through parent_, so they have to be read before the links change.
  if (worldPositionStays) {
    worldPosition = position();
    worldRotation = rotation();
    worldScale = lossyScale();
  }

  // Holds the object between the moment its old parent or root list lets go and the moment the new
  // one takes it.
  Ref<GameObject> keep(object);
  Transform* oldParent = parent_;
  GameObject* oldParentObject = oldParent != nullptr ? oldParent->gameObject() : nullptr;
  if (oldParent != nullptr) {
    oldParent->DetachChild(this);
  } else if (SceneManager::Record* scene = SceneManager::Find(object->sceneHandle_)) {
    SceneManager::RemoveRoot(*scene, object);
  }

  int sceneHandle = object->sceneHandle_;
  if (parent != nullptr) {
    parent->AttachChild(this, -1);
    // A child belongs to its parent's scene, so the handle follows the new parent; a new root
    // keeps the scene it was in.
    sceneHandle = parent->gameObject()->sceneHandle_;
  } else if (SceneManager::Record* scene = SceneManager::Find(sceneHandle)) {
    SceneManager::AddRoot(*scene, object);
  }
  if (sceneHandle != object->sceneHandle_) object->SetSceneHandle(sceneHandle);

  if (worldPositionStays) {
    if (parent != nullptr) {
      localPosition_ = parent->InverseTransformPoint(worldPosition);
      localRotation_ = (Quaternion::Inverse(parent->rotation()) * worldRotation).normalized();
      const Vector3 parentScale = parent->lossyScale();
      // Undoes the new parent's scale per axis: world scale 6 under a parent scale of 2 is stored
      // as 3.
      localScale_ = Vector3(SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                            SafeDivide(worldScale.z, parentScale.z));
    } else {
      localPosition_ = worldPosition;
      localRotation_ = worldRotation;
      localScale_ = worldScale;
    }
  }
  // Needed in both modes: with local values kept, the world pose now depends on another parent.
  MarkChanged();

  // Hooks and notices come after links, scene and pose are settled, so the code they run sees the
  // final state.
  object->RefreshHierarchy();
  object->NotifyParentChanged();
  if (oldParentObject != nullptr) oldParentObject->NotifyChildrenChanged();
  if (parent != nullptr && parent->gameObject() != nullptr) parent->gameObject()->NotifyChildrenChanged();
  return true;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds");
    return nullptr;
  }
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_ != nullptr) {
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
  }
  const GameObject* object = gameObject();
  const SceneManager::Record* scene = object != nullptr ? SceneManager::Find(object->sceneHandle_) : nullptr;
  if (scene == nullptr) return 0;
  for (std::size_t i = 0; i < scene->roots.size(); ++i) {
    if (scene->roots[i].get() == object) return static_cast<int>(i);
  }
  // A root that its scene does not list answers 0, the same as when no scene is found.
  return 0;
}

namespace {

// Moves one item and keeps the others in order. In [A, B, C, D], moving B to 3 rotates the range 1
// to 3 left, giving [A, C, D, B]; moving D to 0 rotates right, giving [D, A, B, C]. The index is
// clamped, and a missing item changes nothing.
template <class T, class Match>
void MoveWithin(std::vector<T>& items, Match match, int index) {
  auto found = std::find_if(items.begin(), items.end(), match);
  if (found == items.end()) return;
  const int last = static_cast<int>(items.size()) - 1;
  const int to = std::clamp(index, 0, last);
  const auto from = static_cast<int>(found - items.begin());
  if (from < to) {
    std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
  } else if (from > to) {
    std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
  }
}

}  // namespace

// Sibling order has no effect on poses, so nothing is marked changed.
void Transform::SetSiblingIndex(int index) {
  if (parent_ != nullptr) {
    MoveWithin(parent_->children_, [this](const Transform* t) { return t == this; }, index);
    return;
  }
  GameObject* object = gameObject();
  SceneManager::Record* scene = object != nullptr ? SceneManager::Find(object->sceneHandle_) : nullptr;
  if (scene == nullptr) return;
  MoveWithin(scene->roots, [object](const Ref<GameObject>& r) { return r.get() == object; }, index);
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
// Relies on the clamp in MoveWithin, which turns this large index into the last position.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current != nullptr) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty segments are skipped, so "a//b" and "/a/b" both find what "a/b" finds.
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* child : current->children_) {
      const GameObject* object = child->gameObject();
      if (object != nullptr && object->name() == name) {
        // The first child with a matching name is followed without backtracking: if two children
        // are called "a", a "b" under the second is not found.
        next = child;
        break;
      }
    }
    current = next;
  }
  // A path without a name, such as "" or "/", never leaves this transform and answers nullptr.
  return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  if (ancestor == nullptr) return false;
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
  // Works on a copy because each SetParent call erases the child from children_.
  const std::vector<Transform*> children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  // TransformDirection applies rotation alone, so a scaled object still moves by the full length
  // of the translation.
  setPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
  setPosition(position() + (relativeTo != nullptr ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion turn = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left to turn about world axes.
    setLocalRotation(localRotation_ * turn);
  } else {
    setRotation(turn * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
  const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
  if (relativeTo == Space::Self) {
    setLocalRotation(localRotation_ * turn);
  } else {
    setRotation(turn * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  const Quaternion turn = Quaternion::AngleAxis(angleDegrees, axis);
  const Vector3 offset = position() - point;
  // The offset and the orientation get the same turn. Half a turn about y around x = 1 takes an
  // object at x = 3 from offset 2 to -2, so to x = -1.
  SetPositionAndRotation(point + turn * offset, turn * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  const Vector3 direction = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is left alone.
  if (direction.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target != nullptr) LookAt(target->position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
  return worldToLocalMatrix().MultiplyPoint3x4(point);
}
Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
  return Quaternion::Inverse(rotation()) * direction;
}
Vector3 Transform::TransformVector(const Vector3& vector) const { return localToWorldMatrix().MultiplyVector(vector); }
Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
  return worldToLocalMatrix().MultiplyVector(vector);
}

bool Transform::hasChanged() const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    // Changes stamp only the transform they were made on, so ancestors are checked too. A flag
    // cleared at stamp 8 turns true again once a parent is stamped 9.
    if (t->changedStamp_ > clearedStamp_) return true;
  }
  return false;
}

std::uint64_t Transform::changeStamp() const {
  std::uint64_t stamp = 0;
  for (const Transform* t = this; t != nullptr; t = t->parent_) stamp = std::max(stamp, t->changedStamp_);
  return stamp;
}

std::uint64_t Transform::latestChangeStamp() { return lastStamp; }

void Transform::setHasChanged(bool changed) {
  if (changed) {
    MarkChanged();
  } else {
    // Catches up with the newest stamp of all, which covers this transform and its ancestors at
    // once. Other transforms keep their own flags.
    clearedStamp_ = lastStamp;
  }
}

void Transform::DestroySelf() {
  Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
}

}  // namespace engine
