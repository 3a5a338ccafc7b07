/*
 * Answers curve lookups from a map derived from the serialized list, so changes to the list show
 * only after refresh().
 */
#include "host/scene_utils/CommonAnimationCurveSo.h"

#include <stdexcept>

CommonAnimationCurveSo::~CommonAnimationCurveSo() = default;

void CommonAnimationCurveSo::refresh() {
  m_dict.clear();
  for (const engine::Ref<CommonACItem>& item : m_acList) {
    // Empty list slots are skipped, while an item without a curve still stores its key.
    if (item) m_dict[item->key] = item->ac;
  }
}

engine::AnimationCurve* CommonAnimationCurveSo::GetACByKey(std::string_view key) const {
  const auto found = m_dict.find(std::string(key));
  if (found == m_dict.end()) {
    throw std::out_of_range("CommonAnimationCurveSo: no curve under the key \"" + std::string(key) + "\"");
  }
  return found->second.get();
}

void CommonAnimationCurveSo::OnDeath() {
  m_acList.clear();
  m_dict.clear();
}
