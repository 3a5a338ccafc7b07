#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/IntrusiveList.h"
#include "engine/core/TransformListener.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space : int { World = 0, Self = 1 };

// Position, rotation and scale of a GameObject, relative to its parent.
// World values are cached: a change marks the transform and its descendants
// dirty and reading a world value recomputes only the dirty chain above it.
// hasChanged turns true whenever the transform or an ancestor changes (local
// values set, re-parenting) and is cleared only by whoever reads it.
// Systems that follow poses (physics sync, sorting) register a
// TransformListener instead of polling: the walk that marks a changed
// subtree dirty tells the listeners it passes, so a frame where nothing
// moved costs them nothing.
class Transform : public Component {
  ENGINE_OBJECT(Transform, Component)

 public:
  Transform();
  ~Transform() override;

  const Vector3& localPosition() const noexcept { return localPosition_; }
  void setLocalPosition(const Vector3& position);
  const Quaternion& localRotation() const noexcept { return localRotation_; }
  void setLocalRotation(const Quaternion& rotation);
  const Vector3& localScale() const noexcept { return localScale_; }
  void setLocalScale(const Vector3& scale);
  Vector3 localEulerAngles() const;
  void setLocalEulerAngles(const Vector3& degrees);
  void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  Vector3 position() const;
  void setPosition(const Vector3& position);
  Quaternion rotation() const;
  void setRotation(const Quaternion& rotation);
  Vector3 eulerAngles() const;
  void setEulerAngles(const Vector3& degrees);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  // World scale, approximate under skewed (non-uniformly scaled, rotated) parents.
  Vector3 lossyScale() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;
  void setRight(const Vector3& direction);
  void setUp(const Vector3& direction);
  void setForward(const Vector3& direction);

  Transform* parent() const noexcept { return parent_; }
  void setParent(Transform* parent) { SetParent(parent, true); }
  // Re-parents; with worldPositionStays the world pose is kept (local values
  // change), otherwise local values are kept. nullptr makes it a root of its
  // scene. Moving under a parent of another scene moves it to that scene;
  // parenting a detached root under a live parent releases its tree into the
  // world. Cycles are refused with a warning (false).
  bool SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const noexcept { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Index among the parent's children (or among the scene's roots).
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // Descendant by relative path "a/b/c" (inactive ones too), or nullptr.
  Transform* Find(std::string_view path) const;
  // True when this is `ancestor` or lies below it.
  bool IsChildOf(const Transform* ancestor) const;
  Transform* root() const;
  // Makes every child a root of this object's scene (world poses kept).
  void DetachChildren();

  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Translate(const Vector3& translation, const Transform* relativeTo);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3(0, 1, 0));
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3(0, 1, 0));

  Vector3 TransformPoint(const Vector3& point) const;
  Vector3 InverseTransformPoint(const Vector3& point) const;
  // Rotation only.
  Vector3 TransformDirection(const Vector3& direction) const;
  Vector3 InverseTransformDirection(const Vector3& direction) const;
  // Rotation and scale, no translation.
  Vector3 TransformVector(const Vector3& vector) const;
  Vector3 InverseTransformVector(const Vector3& vector) const;

  bool hasChanged() const;
  // Setting true counts as a change: listeners below are told as well.
  void setHasChanged(bool changed);
  // Newest change stamp of this transform and its ancestors; grows whenever
  // hasChanged would turn true. Lets systems (physics sync) track changes
  // without clearing the user's flag.
  std::uint64_t changeStamp() const;
  // The newest stamp handed out to any transform.
  static std::uint64_t latestChangeStamp();

 protected:
  void DestroySelf() override;
  void OnDeath() override;

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class TransformListener;

  void MarkChanged();
  // Marks this subtree dirty down to the parts dirty already, telling the
  // listeners of every transform it marks. A non-pending listener always
  // sits on a clean transform (Listen and AcknowledgeNotice bring it up to
  // date), so the listeners below a transform dirty already were told.
  void MarkWorldDirty();
  void TellListeners();
  void DropListeners();
  void EnsureWorld() const;
  // Links without hooks or pose changes (callers handle both).
  void AttachChild(Transform* child, int index);
  void DetachChild(Transform* child);

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;  // each holds a reference to its GameObject
  IntrusiveList<TransformListener> listeners_;
  std::uint64_t changedStamp_ = 0;
  std::uint64_t clearedStamp_ = 0;
  mutable bool worldDirty_ = true;
};

}  // namespace engine
