#pragma once

#include "engine/content/SceneInstance.h"
#include "engine/core/Object.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A scene loaded by address as scripts see it (Engine.SceneInstance), the
// Result of a scene load's handle. A copy: the instance is a small value
// naming the scene and its loading operation.
class ScriptSceneInstance : public Object {
  ENGINE_OBJECT(ScriptSceneInstance, Object)

 public:
  explicit ScriptSceneInstance(SceneInstance instance) : instance_(std::move(instance)) {}

  SceneInstance& instance() noexcept { return instance_; }
  const SceneInstance& instance() const noexcept { return instance_; }

 private:
  SceneInstance instance_;
};

// Scene instances travel as a new object above; nil reads as no instance.
template <>
struct Converter<SceneInstance> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptSceneInstance::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadObject(i, ScriptSceneInstance::StaticTypeId(), s); }
  static SceneInstance Pass(Storage& s) {
    return IsAlive(s) ? static_cast<ScriptSceneInstance*>(s)->instance() : SceneInstance();
  }
  static void Write(ResultWriter& out, const SceneInstance& v) {
    if (!v.isValid()) {
      out.WriteNil();
      return;
    }
    out.WriteHeldObject(MakeRef<ScriptSceneInstance>(v).get());
  }
};

}  // namespace engine
