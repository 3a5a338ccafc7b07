#include "engine/content/ScriptResourceLocation.h"

#include <unordered_map>

namespace engine {
namespace {

// Location -> its living script object (not owning; the object's shared
// pointer keeps the key valid). Never destroyed, see ScriptScene.
std::unordered_map<const ResourceLocation*, ScriptResourceLocation*>& Living() {
  static auto* living = new std::unordered_map<const ResourceLocation*, ScriptResourceLocation*>();
  return *living;
}

}  // namespace

ScriptResourceLocation::~ScriptResourceLocation() {
  auto& living = Living();
  const auto it = living.find(location_.get());
  if (it != living.end() && it->second == this) living.erase(it);
}

Ref<ScriptResourceLocation> ScriptResourceLocation::For(const ResourceLocationPtr& location) {
  if (!location) return Ref<ScriptResourceLocation>();
  auto& living = Living();
  const auto it = living.find(location.get());
  if (it != living.end() && it->second->IsAlive()) return Ref<ScriptResourceLocation>(it->second);
  Ref<ScriptResourceLocation> made = MakeRef<ScriptResourceLocation>(location);
  living[location.get()] = made.get();
  return made;
}

}  // namespace engine
