/*
 * Builds a scene from a document handed over earlier, resolving its asset references against the
 * bundle it came with.
 */
#include "engine/content/ContentSceneSource.h"

#include "engine/content/ContentAssetResolver.h"
#include "engine/core/Debug.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

bool ContentSceneSource::Build(std::string_view name, Scene& scene) {
  const auto found = scenes_.find(name);
  if (found == scenes_.end()) return false;
  // Taken out of the map before loading, so a document is used once, even when loading fails.
  const Pending pending = std::move(found->second);
  scenes_.erase(found);
  ContentAssetResolver resolver(*pending.bundle);
  DocumentLoader loader(TypeRegistry::Global(), &resolver);
  std::string error;
  if (!loader.LoadScene(name, pending.text, scene, &error)) {
    Debug::LogError(error);
    return false;
  }
  return true;
}

}  // namespace engine
