#include "host/scene_utils/LateUpdateUtil.h"

#include <utility>

#include "engine/core/GameObject.h"

namespace Velmora::Util {

void LateUpdateUtil::Register(Method method) {
  if (!method) return;
  Instance();
  Updates.push_back(std::move(method));
}

void LateUpdateUtil::Register_NextUpdate(Method method) {
  if (!method) return;
  Register([method = std::move(method)]() mutable { WaitingQueue.push_back(std::move(method)); });
}

void LateUpdateUtil::LateUpdate() { Step(); }

void LateUpdateUtil::Step() {
  // Run a snapshot: registrations made by the callbacks land in the fresh
  // Updates list and run in the next step.
  running_.clear();
  running_.swap(Updates);
  ++callsStarted_;
  for (Method& method : running_) {
    ++callsStarted_;
    method();
  }
  running_.clear();
  Updates.insert(Updates.end(), std::make_move_iterator(WaitingQueue.begin()),
                 std::make_move_iterator(WaitingQueue.end()));
  WaitingQueue.clear();
  // Immediately, so a Register later in this frame makes a new runner
  // instead of feeding one that is about to go.
  if (Updates.empty()) engine::Object::DestroyImmediate(gameObject());
}

void LateUpdateUtil::OnDestroy() {
  // A refused duplicate must not take the pending calls with it.
  const bool wasInstance = instance() == this;
  Singleton<LateUpdateUtil>::OnDestroy();
  if (!wasInstance) return;
  Updates.clear();
  WaitingQueue.clear();
}

}  // namespace Velmora::Util
