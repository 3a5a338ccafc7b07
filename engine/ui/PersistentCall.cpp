/*
 * Calls a named method on a live target, holding its own reference to the target throughout the
 * call.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/reflect/MethodCalls.h"

namespace engine {

void PersistentCall::Invoke() const {
  if (!target.IsAlive() || methodName.empty()) return;
  Ref<Object> keep = target;
  CallMethodByName(*keep, methodName);
}

}  // namespace engine
