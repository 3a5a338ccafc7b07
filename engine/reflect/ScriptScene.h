#pragma once

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Converter.h"

namespace engine {

// A scene as scripts see it (Engine.Scene). engine::Scene is a handle value,
// not an Object, so it crosses to scripts inside this object. There is one
// per scene handle while anything holds it, so the same scene is the same
// script value (`a == b`). It stays usable after its scene unloads and then
// answers IsValid() == false, like the handle.
class ScriptScene : public Object {
  ENGINE_OBJECT(ScriptScene, Object)

 public:
  explicit ScriptScene(Scene scene) : scene_(scene) {}
  ~ScriptScene() override;

  // The object for `scene`: the living one for its handle, or a new one.
  static Ref<ScriptScene> For(Scene scene);

  Scene scene() const noexcept { return scene_; }

 private:
  Scene scene_;
};

// Scene parameters and results travel as ScriptScene objects; nil (or a
// destroyed one) reads as the invalid scene.
template <>
struct Converter<Scene> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(ScriptScene::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadObject(i, ScriptScene::StaticTypeId(), s); }
  static Scene Pass(Storage& s) { return IsAlive(s) ? static_cast<ScriptScene*>(s)->scene() : Scene(); }
  static void Write(ResultWriter& out, Scene v) { out.WriteHeldObject(ScriptScene::For(v).get()); }
};

}  // namespace engine
