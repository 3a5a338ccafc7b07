#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "host/scene_utils/CommonACItem.h"

// A data asset of named animation curves that effects look up by key.
class CommonAnimationCurveSo : public engine::DataAsset {
  ENGINE_OBJECT(CommonAnimationCurveSo, engine::DataAsset)

 public:
  CommonAnimationCurveSo() = default;
  ~CommonAnimationCurveSo() override;

  // m_dict from m_acList in list order; a later item of a key replaces the
  // earlier. Keys no longer in the list are forgotten.
  void refresh();
  // The curve under `key` (null for an item without one); throws
  // std::out_of_range for a key that is not stored.
  engine::AnimationCurve* GetACByKey(std::string_view key) const;

  // A loaded asset answers lookups without a refresh first.
  void OnAfterLoad() override { refresh(); }

  std::vector<engine::Ref<CommonACItem>> m_acList;
  std::unordered_map<std::string, engine::Ref<engine::AnimationCurve>> m_dict;

 protected:
  void OnDeath() override;
};
