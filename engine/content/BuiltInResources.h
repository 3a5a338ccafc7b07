#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/TypeIds.h"

namespace engine {

class Object;

// Resources shipped inside the app package ("Resources/"), loaded by name
// without extension: "server" finds "Resources/server.json" (or .txt,
// .bytes, ...). Images come as textures (or sprites when asked for one),
// everything else as a TextAsset. Names that could leave the folder find nothing.
class BuiltInResources {
 public:
  BuiltInResources() = delete;

  // The folder; default: Application::dataPath() + "/Resources".
  static void SetRoot(std::string folder);
  static std::string root();

  // Null when there is no such resource or it is not of `type` (kNoType: any).
  static Ref<Object> Load(std::string_view name, TypeId type = kNoType);
  template <class T>
  static Ref<T> Load(std::string_view name) {
    Ref<Object> object = Load(name, T::StaticTypeId());
    return object ? object.Cast<T>() : Ref<T>();
  }
};

}  // namespace engine
