/*
 * Moves tweens through two lists: Add puts new ones in added_, and MergeAdded shifts them to
 * tweens_ when Update, Kill or a round of KillAll begins. The walks go by index up to a count
 * taken beforehand, because callbacks may make or kill tweens, and a Kill made from a callback may
 * grow tweens_ during Update. Dead tweens are skipped until the end of Update, where RemoveDead
 * drops them.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

TweenManager& TweenManager::instance() {
  // Never destroyed: tweens may die during static destruction.
  static TweenManager* manager = new TweenManager();
  return *manager;
}

TweenManager::TweenManager() {
  tweens_.reserve(64);
  added_.reserve(16);
}

TweenManager::~TweenManager() = default;

void TweenManager::Add(Tween* tween) {
  // Joins the frame loop with the first tween; the flag keeps the manager from being registered,
  // and so ticked, twice.
  if (!registered_) {
    registered_ = true;
    Runtime::AddSystem(this, FramePhase::AfterUpdate);
  }
  added_.push_back(Ref<Tween>(tween));
}

void TweenManager::Tick(FramePhase) { Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

void TweenManager::MergeAdded() {
  if (added_.empty()) return;
  for (Ref<Tween>& tween : added_) tweens_.push_back(std::move(tween));
  added_.clear();
}

// Erasing shifts the indexes, so this must not run while a walk over tweens_ is under way.
void TweenManager::RemoveDead() {
  std::erase_if(tweens_, [](const Ref<Tween>& tween) { return !tween->IsActive(); });
}

void TweenManager::Update(float scaledSeconds, float unscaledSeconds) {
  MergeAdded();
  // Index walk over the count at the start: tweens made by callbacks wait in
  // added_, killed ones stay in place until RemoveDead.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween* tween = tweens_[i].get();
    // Checked again for each tween, as an earlier one's callback in this step may have killed or
    // paused it.
    if (!tween->IsActive() || tween->IsNested() || !tween->IsPlaying()) continue;
    // A frame of 0.02 s with a manager scale of 0.5 and a tween scale of 3 advances the tween by
    // 0.03 s.
    const float seconds = (tween->isUnscaled() ? unscaledSeconds : scaledSeconds) * timeScale_ * tween->timeScale();
    tween->Advance(seconds);
  }
  RemoveDead();
}

int TweenManager::Kill(const Object* target, bool complete) {
  // Tweens without a target hold null too; without this test a null argument would kill them all.
  if (target == nullptr) return 0;
  MergeAdded();
  int killed = 0;
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Tween* tween = tweens_[i].get();
    if (!tween->IsActive() || tween->IsNested() || tween->target() != target) continue;
    tween->Kill(complete);
    ++killed;
  }
  return killed;
}

int TweenManager::KillAll(bool complete) {
  int killed = 0;
  // Tweens made by kill callbacks are killed too (a few rounds, no more).
  for (int round = 0; round < 4 && (round == 0 || !added_.empty()); ++round) {
    // If each kill callback makes one new tween, a single tween leads to four kills, and the fifth
    // tween stays in added_, alive.
    MergeAdded();
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Tween* tween = tweens_[i].get();
      if (!tween->IsActive() || tween->IsNested()) continue;
      tween->Kill(complete);
      ++killed;
    }
  }
  return killed;
}

int TweenManager::activeCount() const {
  int n = 0;
  for (const Ref<Tween>& tween : tweens_) n += tween->IsActive() ? 1 : 0;
  for (const Ref<Tween>& tween : added_) n += tween->IsActive() ? 1 : 0;
  return n;
}

// A playing sequence with two live children counts as 1 here but as 3 in activeCount.
int TweenManager::playingCount() const {
  int n = 0;
  for (const Ref<Tween>& tween : tweens_) n += tween->IsPlaying() && !tween->IsNested() ? 1 : 0;
  for (const Ref<Tween>& tween : added_) n += tween->IsPlaying() && !tween->IsNested() ? 1 : 0;
  return n;
}

// Negative scales become 0, and so does NaN because of the argument order; at 0 playing tweens are
// still advanced, by 0 seconds.
void TweenManager::setTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }

}  // namespace engine
