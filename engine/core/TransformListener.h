#pragma once

#include "engine/core/IntrusiveList.h"

namespace engine {

class Transform;

// Hears when a transform or any transform above it changes (local values
// set, re-parented, hasChanged set), so a system can keep a dirty list in
// place of polling every transform each frame.
//
// The notice is raised from inside the change, so OnTransformChanged only
// notes it (joins a dirty list, sets a flag); the work comes later. After a
// notice the listener hears nothing more until it acknowledges it, however
// often the transform changes meanwhile: one pending notice stands for all
// of them. Acknowledge once the change has been dealt with (after reading
// the new pose), and the next change is told again.
class TransformListener {
 public:
  TransformListener() noexcept = default;
  TransformListener(const TransformListener&) = delete;
  TransformListener& operator=(const TransformListener&) = delete;
  virtual ~TransformListener();

  // Starts hearing `transform` (nullptr stops), with no notice pending.
  void Listen(Transform* transform);
  void StopListening() { Listen(nullptr); }
  Transform* listenedTransform() const noexcept { return transform_; }
  bool noticePending() const noexcept { return pending_; }
  void AcknowledgeNotice();

 protected:
  virtual void OnTransformChanged() = 0;

 private:
  friend class Transform;

  IntrusiveList<TransformListener>::Link link_{this};
  Transform* transform_ = nullptr;
  bool pending_ = false;
};

}  // namespace engine
