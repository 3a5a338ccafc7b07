/*
 * Builds a state machine from code and looks up its states. The Add methods keep the new object in
 * the controller's lists and return a plain pointer for further setup. Transitions name their
 * states as text that is not checked here, so they may be added before the states exist.
 */
#include "engine/animation/AnimatorController.h"

namespace engine {

AnimatorControllerParameter* AnimatorController::AddParameter(std::string name,
                                                              AnimatorControllerParameterType type) {
  Ref<AnimatorControllerParameter> p(new AnimatorControllerParameter());
  p->name = std::move(name);
  p->type = type;
  parameters_.push_back(p);
  return p.get();
}

AnimatorState* AnimatorController::AddState(std::string name, AnimationClip* clip) {
  Ref<AnimatorState> state(new AnimatorState());
  state->setName(std::move(name));
  state->setMotion(clip);
  states_.push_back(state);
  return state.get();
}

AnimatorStateTransition* AnimatorController::AddTransition(std::string from, std::string to, float duration) {
  Ref<AnimatorStateTransition> t(new AnimatorStateTransition());
  t->from = std::move(from);
  t->to = std::move(to);
  t->duration = duration;
  transitions_.push_back(t);
  return t.get();
}

// Searches in the order of adding, so the first of two states with the same name wins.
AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (const Ref<AnimatorState>& s : states_)
    if (s->getName() == name) return s.get();
  return nullptr;
}

AnimatorState* AnimatorController::FindState(int nameHash) const {
  for (const Ref<AnimatorState>& s : states_)
    if (s->nameHash() == nameHash) return s.get();
  return nullptr;
}

// Falls back to the first state added when defaultState_ matches none, and gives null only without
// states.
AnimatorState* AnimatorController::entryState() const {
  if (AnimatorState* s = FindState(std::string_view(defaultState_)); s != nullptr) return s;
  return states_.empty() ? nullptr : states_.front().get();
}

}  // namespace engine
