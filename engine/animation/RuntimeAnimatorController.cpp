/*
 * Gathers the clips a controller would play by sending each state's motion through the virtual
 * ResolveClip, so one routine serves plain and override controllers.
 */
#include "engine/animation/RuntimeAnimatorController.h"

#include <algorithm>

#include "engine/animation/AnimatorController.h"

namespace engine {

std::vector<Ref<AnimationClip>> RuntimeAnimatorController::animationClips() {
  std::vector<Ref<AnimationClip>> clips;
  AnimatorController* machine = stateMachine();
  if (machine == nullptr) return clips;
  for (const Ref<AnimatorState>& state : machine->states()) {
    AnimationClip* clip = ResolveClip(state->motion.get());
    if (clip == nullptr) continue;
    // Compared by identity after resolving, so two motions replaced by the same clip give one
    // entry.
    if (std::none_of(clips.begin(), clips.end(), [clip](const Ref<AnimationClip>& c) { return c.get() == clip; }))
      clips.emplace_back(clip);
  }
  return clips;
}

}  // namespace engine
