#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/reflect/AssetResolver.h"

namespace engine {

class TypeRegistry;

// What one document's references can point at. Loading runs twice over the
// same JSON: a checking pass (ids known, nothing created; asset references
// resolved and kept) and a building pass (ids bound to the created objects).
struct DocumentContext {
  struct Target {
    TypeId type = kNoType;  // GameObject, Transform or the component's class
    Object* object = nullptr;  // set in the building pass
    bool skipped = false;      // a component of unknown type: references read as null
  };

  const TypeRegistry* registry = nullptr;
  AssetResolver* resolver = nullptr;
  bool building = false;
  std::unordered_map<std::int64_t, Target> ids;
  std::map<std::string, Ref<Object>, std::less<>> assets;
  // Records created in the building pass, so the holder keeps them (they
  // are owned by the fields they are assigned to; this only bridges the gap).
  std::vector<Ref<Object>> created;
};

}  // namespace engine
