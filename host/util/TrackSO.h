#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/DataAsset.h"
#include "host/util/TrackContent.h"

namespace Core::Utils {

// Data asset that records tracked events; one recorder is the current one.
class TrackSO : public engine::DataAsset {
  ENGINE_OBJECT(Core::Utils::TrackSO, engine::DataAsset)

 public:
  TrackSO() = default;

  // The current recorder (none at start).
  static TrackSO* Instance();
  // Deselects the previous recorder, selects `value`, then stores it;
  // storing the same one again leaves it selected.
  static void SetInstance(TrackSO* value);

  void AddData(TrackContent* t);
  void ClearData() { list.clear(); }

  std::vector<engine::Ref<TrackContent>> list;
  bool isSelected = false;

 private:
  static engine::Ref<TrackSO>& Current();
};

}  // namespace Core::Utils
