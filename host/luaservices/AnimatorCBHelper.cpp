/*
 * Calls a registered callback when an override clip reaches its end. init maps base clip names to
 * override clips and has to run before addCB, which ignores names missing from that map unless
 * they are already registered. addCB puts an event on the clip, carrying a parameter component;
 * AniCB uses that component to find the callback again.
 */
#include "host/luaservices/AnimatorCBHelper.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationEvent.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "host/luaservices/AniCBParam.h"

namespace Corvane {

AnimatorCBHelper::AnimatorCBHelper() = default;
AnimatorCBHelper::~AnimatorCBHelper() = default;

void AnimatorCBHelper::init() {
  m_animationClipDict.clear();
  m_animator = engine::Ref<engine::Animator>(gameObject() != nullptr ? gameObject()->GetComponent<engine::Animator>()
                                                                      : nullptr);
  // The clip map is already empty here, so hasClip answers false and no new name can be
  // registered.
  if (m_animator == nullptr) {
    engine::Debug::LogWarning("AnimatorCBHelper.init: no Animator on " + name());
    return;
  }
  engine::RuntimeAnimatorController* controller = m_animator->runtimeAnimatorController();
  auto* overrides = controller != nullptr ? controller->As<engine::AnimatorOverrideController>() : nullptr;
  if (overrides == nullptr) {
    engine::Debug::LogWarning("AnimatorCBHelper.init: the controller of " + name() + " is not an override controller");
    return;
  }
  for (const auto& [base, replacement] : overrides->GetOverrides()) {
    // Base clips without a replacement are left out. If two base clips share a name, the later one
    // wins.
    if (base != nullptr && replacement != nullptr) m_animationClipDict[base->name()] = replacement;
  }
}

void AnimatorCBHelper::addCB(std::string_view baseClipName, CBFunc cb, engine::Object* param) {
  auto registered = m_stateMapCB.find(baseClipName);
  if (registered != m_stateMapCB.end()) {
    // The end event is already on the clip; adding another would call the callback twice per pass.
    registered->second = EventCB{std::move(cb), engine::Ref<engine::Object>(param)};
    return;
  }
  auto clip = m_animationClipDict.find(baseClipName);
  if (clip == m_animationClipDict.end() || clip->second == nullptr) return;
  // The event can carry an object reference, so the clip name and the animator travel in a
  // component on this object.
  auto* acp = gameObject()->AddComponent<AniCBParam>();
  acp->baseClipName = std::string(baseClipName);
  acp->animator = m_animator;
  auto event = engine::MakeRef<engine::AnimationEvent>();
  // Event time is measured from the clip's start: a clip of length 1.5 gets its event at 1.5.
  event->time = clip->second->length();
  event->functionName = "AniCB";
  event->objectReferenceParameter = engine::Ref<engine::Object>(acp);
  clip->second->AddEvent(event.get());
  m_stateMapCB.emplace(std::string(baseClipName), EventCB{std::move(cb), engine::Ref<engine::Object>(param)});
}

void AnimatorCBHelper::AniCB(engine::Object* acp) {
  auto* p = acp != nullptr && acp->IsAlive() ? acp->As<AniCBParam>() : nullptr;
  // The event sits on the clip, which other animators may play too; the stored animator keeps this
  // helper from answering for events registered by another.
  if (p == nullptr || p->animator != m_animator) return;
  auto registered = m_stateMapCB.find(p->baseClipName);
  if (registered == m_stateMapCB.end()) return;
  // Copied: the callback may replace its own entry.
  EventCB cb = registered->second;
  cb.func(cb.param.get());
}

bool AnimatorCBHelper::hasClip(std::string_view baseClipName) const {
  auto clip = m_animationClipDict.find(baseClipName);
  return clip != m_animationClipDict.end() && clip->second != nullptr;
}

void AnimatorCBHelper::OnDeath() {
  m_animator = nullptr;
  m_animationClipDict.clear();
  // Also releases the callbacks and their parameter objects.
  m_stateMapCB.clear();
  engine::Behaviour::OnDeath();
}

}  // namespace Corvane
