#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimationClipPair.h"
#include "engine/animation/RuntimeAnimatorController.h"

namespace engine {

// Plays its base controller's states with some clips replaced. Overrides
// are indexed by base clip or by base clip name; a base clip without an
// override plays itself. Loads from a data asset document
// (`runtimeAnimatorController` an asset, `overrides` a list of pairs).
class AnimatorOverrideController : public RuntimeAnimatorController {
  ENGINE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController)

 public:
  AnimatorOverrideController() = default;
  explicit AnimatorOverrideController(RuntimeAnimatorController* base) { setRuntimeAnimatorController(base); }

  AnimatorController* stateMachine() override;
  AnimationClip* ResolveClip(AnimationClip* clip) const override;

  RuntimeAnimatorController* runtimeAnimatorController() const noexcept { return base_.get(); }
  // Changing the base forgets the overrides of clips the new base lacks.
  void setRuntimeAnimatorController(RuntimeAnimatorController* base);

  // The override of a base clip (by clip or by its name); nullptr when none
  // or when the base has no such clip.
  AnimationClip* Get(const AnimationClip* original) const;
  AnimationClip* Get(std::string_view originalName) const;
  // Sets (nullptr: removes) the override of a base clip; ignored when the
  // base controller has no such clip.
  void Set(const AnimationClip* original, AnimationClip* replacement);
  void Set(std::string_view originalName, AnimationClip* replacement);

  // Every base clip with its override (nullptr when not overridden), in the
  // base's clip order.
  std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>> GetOverrides();
  void ApplyOverrides(const std::vector<std::pair<Ref<AnimationClip>, Ref<AnimationClip>>>& overrides);
  int overridesCount();

  // Document form.
  const std::vector<Ref<AnimationClipPair>>& overrides() const noexcept { return overrides_; }
  void setOverrides(std::vector<Ref<AnimationClipPair>> overrides) { overrides_ = std::move(overrides); }

 private:
  // The base clip of that name (after the base's own overrides, if it is one).
  AnimationClip* BaseClip(std::string_view name);
  Ref<RuntimeAnimatorController> base_;
  std::vector<Ref<AnimationClipPair>> overrides_;
};

}  // namespace engine
