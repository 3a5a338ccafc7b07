/*
 * Decides whether an object belongs to a stored template by finding its GameObject and then
 * looking at the tree and scene it sits in.
 */
#include "host/scene_utils/TemplateUtil.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Velmora::Util {

bool TemplateUtil::IsTemplate(const engine::Object* obj) {
  if (!engine::IsAlive(obj)) return false;
  const engine::GameObject* object = obj->As<engine::GameObject>();
  if (object == nullptr) {
    const engine::Component* component = obj->As<engine::Component>();
    if (component == nullptr) return false;  // assets are not scene content at all
    object = component->gameObject();
    if (object == nullptr) return false;
  }
  if (object->isDetached()) return true;
  const engine::Scene scene = object->scene();
  // Validity is tested first, so rootCount is asked only of a valid scene.
  return scene.IsValid() && scene.rootCount() == 0;
}

}  // namespace Velmora::Util
