#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

namespace Corvane {

// The argument of an end-of-clip event added by AnimatorCBHelper: which base
// clip ended on which animator.
class AniCBParam : public engine::Component {
  ENGINE_OBJECT(AniCBParam, engine::Component)

 public:
  AniCBParam();
  ~AniCBParam() override;

  std::string baseClipName;
  engine::Ref<engine::Animator> animator;

 protected:
  void OnDeath() override;
};

}  // namespace Corvane
