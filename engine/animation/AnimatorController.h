/*
 * Holds a state machine's data as three lists of shared objects and the name of the state to begin
 * in. As a RuntimeAnimatorController it is the end of the chain that override controllers forward
 * along: it names itself as the state machine and hands clips back unchanged. The inherited
 * animationClips() reads states() from it and passes each motion through ResolveClip.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/animation/AnimatorState.h"
#include "engine/animation/AnimatorStateTransition.h"
#include "engine/animation/RuntimeAnimatorController.h"

namespace engine {

// One layer of states with transitions between them and the parameters the
// transitions test. The animator starts in `defaultState` (the first state
// when empty or unknown). Loads from a data asset document.
class AnimatorController : public RuntimeAnimatorController {
  ENGINE_OBJECT(AnimatorController, RuntimeAnimatorController)

 public:
  AnimatorController() = default;

  AnimatorController* stateMachine() override { return this; }
  // Identity, so an override controller placed on top starts its own lookup from the states'
  // motions as they are.
  AnimationClip* ResolveClip(AnimationClip* clip) const override { return clip; }

  const std::vector<Ref<AnimatorControllerParameter>>& parameters() const noexcept { return parameters_; }
  // Replaces the whole list. Taking it by value lets a caller move a list in without copying its
  // Refs.
  void setParameters(std::vector<Ref<AnimatorControllerParameter>> parameters) { parameters_ = std::move(parameters); }
  const std::vector<Ref<AnimatorState>>& states() const noexcept { return states_; }
  void setStates(std::vector<Ref<AnimatorState>> states) { states_ = std::move(states); }
  const std::vector<Ref<AnimatorStateTransition>>& transitions() const noexcept { return transitions_; }
  void setTransitions(std::vector<Ref<AnimatorStateTransition>> transitions) {
    transitions_ = std::move(transitions);
  }
  const std::string& defaultState() const noexcept { return defaultState_; }
  // Stored without a check against states_, so the name may be set before the states are.
  void setDefaultState(std::string name) { defaultState_ = std::move(name); }

  // Building in code.
  AnimatorControllerParameter* AddParameter(std::string name, AnimatorControllerParameterType type);
  AnimatorState* AddState(std::string name, AnimationClip* clip);
  // The ends are names, like the transition's own from and to strings, not pointers to states.
  AnimatorStateTransition* AddTransition(std::string from, std::string to, float duration = 0);

  AnimatorState* FindState(std::string_view name) const;
  AnimatorState* FindState(int nameHash) const;
  AnimatorState* entryState() const;

 private:
  std::vector<Ref<AnimatorControllerParameter>> parameters_;
  std::vector<Ref<AnimatorState>> states_;
  std::vector<Ref<AnimatorStateTransition>> transitions_;
  std::string defaultState_;
};

}  // namespace engine
