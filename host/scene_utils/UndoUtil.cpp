/*
 * Stands in for undo handling at run time, where only deletion and the warning have any effect.
 */
#include "host/scene_utils/UndoUtil.h"

#include "engine/core/Debug.h"
#include "engine/core/Object.h"

namespace Velmora::Util {

void UndoUtil::Record(engine::Object* obj, std::string_view undoName) {
  (void)obj;
  (void)undoName;
}

void UndoUtil::RegisterCreatedObject(engine::Object* obj, std::string_view undoName) {
  (void)obj;
  (void)undoName;
}

bool UndoUtil::Delete(engine::Object* obj) {
  engine::Object::Destroy(obj);
  // True comes back whatever Destroy did with obj.
  return true;
}

void UndoUtil::PrintNotSupportedMSG() { engine::Debug::LogWarning(kNotSupportedMessage); }

}  // namespace Velmora::Util
