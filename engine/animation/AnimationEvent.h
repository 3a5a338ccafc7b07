#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A call made by name when a clip's playback passes `time` (seconds). The
// receiving method's parameter type picks the argument: none, an int
// (intParameter), a float (floatParameter), a string (stringParameter), an
// AnimationEvent (the event itself) or another object
// (objectReferenceParameter). A record: documents write it inline.
class AnimationEvent : public Object {
  ENGINE_OBJECT(AnimationEvent, Object)

 public:
  AnimationEvent() = default;

  float time = 0;
  std::string functionName;
  int intParameter = 0;
  float floatParameter = 0;
  std::string stringParameter;
  Ref<Object> objectReferenceParameter;

  const std::string& getFunctionName() const { return functionName; }
  void setFunctionName(std::string name) { functionName = std::move(name); }
  const std::string& getStringParameter() const { return stringParameter; }
  void setStringParameter(std::string text) { stringParameter = std::move(text); }
  Object* getObjectReferenceParameter() const { return objectReferenceParameter.get(); }
  void setObjectReferenceParameter(Object* object) { objectReferenceParameter = Ref<Object>(object); }
};

}  // namespace engine
