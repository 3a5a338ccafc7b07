#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Callback.h"

namespace engine {
class AnimationClip;
class Animator;
}  // namespace engine

namespace Corvane {

class AniCBParam;

// End-of-clip callbacks for the clips of an override controller: addCB puts
// one event at the end of the override clip that calls AniCB, which calls the
// callback registered for that base clip name.
class AnimatorCBHelper : public engine::Behaviour {
  ENGINE_OBJECT(AnimatorCBHelper, engine::Behaviour)

 public:
  using CBFunc = engine::Callback<void(engine::Object*)>;
  // One registered callback.
  struct EventCB {
    CBFunc func;
    engine::Ref<engine::Object> param;
  };

  AnimatorCBHelper();
  ~AnimatorCBHelper() override;

  // Takes the object's animator and maps each overridden base clip's name to its override clip.
  void init();
  // Replaces the callback of a registered name; otherwise, when the name maps
  // to an override clip, adds the end event and registers (cb, param).
  void addCB(std::string_view baseClipName, CBFunc cb, engine::Object* param);
  // The receiver of the end events.
  void AniCB(engine::Object* acp);
  bool hasClip(std::string_view baseClipName) const;

  engine::Animator* animator() const noexcept { return m_animator.get(); }
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::None; }

 protected:
  void OnDeath() override;

 private:
  engine::Ref<engine::Animator> m_animator;
  std::map<std::string, engine::Ref<engine::AnimationClip>, std::less<>> m_animationClipDict;
  std::map<std::string, EventCB, std::less<>> m_stateMapCB;
};

}  // namespace Corvane
