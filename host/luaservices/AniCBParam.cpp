/*
 * Lets go of the animator when the component dies, before the base class's own handling.
 */
#include "host/luaservices/AniCBParam.h"

#include "engine/animation/Animator.h"

namespace Corvane {

AniCBParam::AniCBParam() = default;
AniCBParam::~AniCBParam() = default;

void AniCBParam::OnDeath() {
  animator = nullptr;
  engine::Component::OnDeath();
}

}  // namespace Corvane
