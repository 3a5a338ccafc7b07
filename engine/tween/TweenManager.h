#pragma once

#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"

namespace engine {

class Object;
class Tween;

// Holds every live tween and advances the playing ones once per frame, after
// Update and the routines (FramePhase::AfterUpdate), so LateUpdate sees this
// frame's values. Tweens made during the tween step start in the next one;
// killed tweens leave at the end of the step. A frame of running tweens
// allocates nothing. Main thread only.
class TweenManager : public ISystem {
 public:
  static TweenManager& instance();

  void Tick(FramePhase phase) override;
  // One tween step: `scaledSeconds` for ordinary tweens, `unscaledSeconds`
  // for those set to unscaled time (both times the manager's time scale).
  void Update(float scaledSeconds, float unscaledSeconds);

  // Kills the top-level tweens whose target is `target`; answers how many.
  int Kill(const Object* target, bool complete = false);
  int KillAll(bool complete = false);
  // Live tweens, nested ones included.
  int activeCount() const;
  int playingCount() const;

  // Multiplies every tween's time (>= 0).
  float timeScale() const noexcept { return timeScale_; }
  void setTimeScale(float scale);

 private:
  friend class Tween;
  TweenManager();
  ~TweenManager() override;
  void Add(Tween* tween);
  void MergeAdded();
  void RemoveDead();

  std::vector<Ref<Tween>> tweens_;
  std::vector<Ref<Tween>> added_;
  float timeScale_ = 1.0f;
  bool registered_ = false;
};

}  // namespace engine
