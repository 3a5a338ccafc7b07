#pragma once

namespace engine {

class TypeRegistry;

// Registers engine/core's classes (module "Engine"): Object, GameObject,
// Component, Behaviour, Transform, AsyncOperation and the static classes
// Time, Application, Debug, SceneManager, with their enumerations.
void RegisterCoreTypes(TypeRegistry& registry);

// Registers the engine's own types into TypeRegistry::Global() once, seals
// the registry and installs the by-name method call hook. Later folders call
// their own Register...Types after this; call it again after those (it
// re-seals) or call TypeRegistry::Seal() yourself.
void EnsureEngineTypesRegistered();

}  // namespace engine
