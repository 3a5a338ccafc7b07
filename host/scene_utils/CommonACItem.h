#pragma once

#include <string>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

// A named curve of a CommonAnimationCurveSo. A record.
class CommonACItem : public engine::Object {
  ENGINE_OBJECT(CommonACItem, engine::Object)

 public:
  CommonACItem() = default;

  std::string key;
  engine::Ref<engine::AnimationCurve> ac;

 protected:
  void OnDeath() override { ac = nullptr; }
};
