#pragma once

namespace engine {
class Object;
}

namespace Velmora::Util {

// The template test: whether an object is part of a stored template rather
// than of a scene. Templates load as detached trees, so an object counts as
// a template when its tree is in no scene, or in a scene with no root
// objects. Components answer for their object; nothing answers false.
class TemplateUtil {
 public:
  static bool IsTemplate(const engine::Object* obj);
};

}  // namespace Velmora::Util
