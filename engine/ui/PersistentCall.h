#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A call set up in a document: `methodName` called by name on `target` (a
// component, or every component of a GameObject having it) when the event
// fires. A record.
class PersistentCall : public Object {
  ENGINE_OBJECT(PersistentCall, Object)

 public:
  PersistentCall() = default;

  Ref<Object> target;
  std::string methodName;

  Object* getTarget() const { return target.get(); }
  void setTarget(Object* object) { target = Ref<Object>(object); }
  const std::string& getMethodName() const { return methodName; }
  void setMethodName(std::string name) { methodName = std::move(name); }

  // Calls the method; a dead or missing target is skipped.
  void Invoke() const;
};

}  // namespace engine
