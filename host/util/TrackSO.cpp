/*
 * Keeps one process-wide current recorder in a function-local static, built on first use, and
 * moves the isSelected flag along whenever the recorder changes.
 */
#include "host/util/TrackSO.h"

namespace Core::Utils {

engine::Ref<TrackSO>& TrackSO::Current() {
  static engine::Ref<TrackSO> current;
  return current;
}

TrackSO* TrackSO::Instance() { return Current().get(); }

void TrackSO::SetInstance(TrackSO* value) {
  if (Current()) Current()->isSelected = false;
  if (value != nullptr) value->isSelected = true;
  Current() = value;
}

void TrackSO::AddData(TrackContent* t) { list.emplace_back(t); }

}  // namespace Core::Utils
