/*
 * Layers clip replacements over a base controller, which may itself be an override controller.
 * Requests for the state machine pass down base_ until a plain controller answers, while clips
 * resolve from the bottom up: the base goes first and this layer looks up its result. The
 * originals in overrides_ are therefore clips as the base yields them, and Set and
 * setRuntimeAnimatorController check them against the base through BaseClip.
 */
#include "engine/animation/AnimatorOverrideController.h"

#include <algorithm>

#include "engine/animation/AnimatorController.h"

namespace engine {

AnimatorController* AnimatorOverrideController::stateMachine() {
  return base_ != nullptr ? base_->stateMachine() : nullptr;
}

AnimationClip* AnimatorOverrideController::ResolveClip(AnimationClip* clip) const {
  // If the base turns clip A into B and this layer maps B to C, A resolves to C. A pair for A in
  // this layer would not match, because the base has already replaced it.
  AnimationClip* original = base_ != nullptr ? base_->ResolveClip(clip) : clip;
  AnimationClip* replacement = Get(original);
  return replacement != nullptr ? replacement : original;
}

void AnimatorOverrideController::setRuntimeAnimatorController(RuntimeAnimatorController* base) {
  // Being its own base would make stateMachine() and ResolveClip() call themselves without end.
  if (base == this) return;
  base_ = Ref<RuntimeAnimatorController>(base);
  // Has to follow the change of base_, which BaseClip reads. A pair stays only if the new base's
  // clip of that name is the same object, not just a namesake.
  std::erase_if(overrides_, [this](const Ref<AnimationClipPair>& pair) {
    return pair->originalClip == nullptr || BaseClip(pair->originalClip->name()) != pair->originalClip.get();
  });
}

AnimationClip* AnimatorOverrideController::Get(const AnimationClip* original) const {
  if (original == nullptr) return nullptr;
  for (const Ref<AnimationClipPair>& pair : overrides_)
    if (pair->originalClip.get() == original) return pair->overrideClip.get();
  return nullptr;
}

AnimationClip* AnimatorOverrideController::Get(std::string_view originalName) const {
  for (const Ref<AnimationClipPair>& pair : overrides_)
    if (pair->originalClip != nullptr && pair->originalClip->name() == originalName) return pair->overrideClip.get();
  return nullptr;
}

void AnimatorOverrideController::Set(const AnimationClip* original, AnimationClip* replacement) {
  if (original == nullptr) return;
  // The lookup also yields a non-const pointer to the clip, from which a new pair is built below.
  AnimationClip* known = BaseClip(original->name());
  if (known != original) return;
  auto it = std::find_if(overrides_.begin(), overrides_.end(),
                         [original](const Ref<AnimationClipPair>& p) { return p->originalClip.get() == original; });
  // Changing an existing pair in place avoids a second entry for the clip, which Get would not
  // reach because it stops at the first match.
  if (replacement == nullptr) {
    if (it != overrides_.end()) overrides_.erase(it);
  } else if (it != overrides_.end()) {
    (*it)->overrideClip = Ref<AnimationClip>(replacement);
  } else {
    overrides_.emplace_back(new AnimationClipPair(known, replacement));
  }
}

void AnimatorOverrideController::Set(std::string_view originalName, AnimationClip* replacement) {
  if (AnimationClip* original = BaseClip(originalName); original != nullptr) Set(original, replacement);
}

std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>> AnimatorOverrideController::GetOverrides() {
  std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>> out;
  if (base_ == nullptr) return out;
  for (const Ref<AnimationClip>& clip : base_->animationClips()) out.emplace_back(clip, Ref<AnimationClip>(Get(clip.get())));
  return out;
}

void AnimatorOverrideController::ApplyOverrides(
    const std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>>& overrides) {
  // Applied in order, so a later entry for the same clip wins. An empty replacement removes the
  // override, so a list from GetOverrides can be handed back whole.
  for (const auto& [original, replacement] : overrides) Set(original.get(), replacement.get());
}

int AnimatorOverrideController::overridesCount() {
  // Counts the base's distinct clips, replaced or not, so it matches the size of GetOverrides()
  // and not that of overrides_.
  return base_ != nullptr ? static_cast<int>(base_->animationClips().size()) : 0;
}

AnimationClip* AnimatorOverrideController::BaseClip(std::string_view name) {
  if (base_ == nullptr) return nullptr;
  for (const Ref<AnimationClip>& clip : base_->animationClips())
    if (clip->name() == name) return clip.get();
  return nullptr;
}

}  // namespace engine
