#pragma once

#include <string_view>

namespace engine {
class Object;
}

namespace Velmora::Util {

// The map editor's undo wrapper. At run time there is no undo history:
// recording calls do nothing, Delete destroys, and PrintNotSupportedMSG
// warns that an editing step was refused (e.g. on a stored template).
class UndoUtil {
 public:
  static constexpr const char* kNotSupportedMessage =
      "This operation is not supported on a stored template; edit an instance in a scene instead.";

  // Records nothing (the object's state before a change, under `undoName`).
  static void Record(engine::Object* obj, std::string_view undoName);
  // Records nothing (an object created by an editing step).
  static void RegisterCreatedObject(engine::Object* obj, std::string_view undoName);
  // Destroys `obj` (end of frame) and answers true.
  static bool Delete(engine::Object* obj);
  // Logs kNotSupportedMessage as a warning.
  static void PrintNotSupportedMSG();
};

}  // namespace Velmora::Util
