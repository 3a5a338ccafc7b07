#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/reflect/AssetResolver.h"
#include "engine/reflect/DataAsset.h"

namespace engine {

class TypeRegistry;

// Builds scenes, templates and data assets from JSON documents (schemas in
// docs/formats.md). A malformed document is rejected whole: the error names
// the document, the JSON path and what was expected, and nothing is created.
// A component of an unknown type is skipped with a warning (references to it
// read as null), as a missing script would be.
//
// Trees are built detached, so no lifecycle hook runs until the whole tree
// exists with its fields set; a scene's roots are then adopted into the
// scene, in document order.
class DocumentLoader {
 public:
  explicit DocumentLoader(const TypeRegistry& registry, AssetResolver* resolver = nullptr)
      : registry_(registry), resolver_(resolver) {}

  // Scene document: builds its root objects into `scene`.
  bool LoadScene(std::string_view name, std::string_view text, Scene scene, std::string* error);
  // Scene document: builds its root objects as detached trees.
  bool BuildSceneRoots(std::string_view name, std::string_view text, std::vector<Ref<GameObject>>& roots,
                       std::string* error);
  // Template document: its root object as a detached tree (null on error).
  Ref<GameObject> LoadTemplate(std::string_view name, std::string_view text, std::string* error);
  // Data asset document (null on error).
  Ref<DataAsset> LoadDataAsset(std::string_view name, std::string_view text, std::string* error);

 private:
  const TypeRegistry& registry_;
  AssetResolver* resolver_;
};

}  // namespace engine
