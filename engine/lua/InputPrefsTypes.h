#pragma once

namespace engine {

class TypeRegistry;

// Registers the script side of engine/input and engine/io's preferences
// (module "Engine"): the static classes Input and PlayerPrefs, the Touch
// class Input.GetTouch answers, and the enumerations KeyCode, TouchPhase and
// TouchType.
void RegisterInputPrefsTypes(TypeRegistry& registry);

// Registers the engine types (EnsureEngineTypesRegistered) and the ones
// above into TypeRegistry::Global() once, and seals the registry.
void EnsureInputPrefsTypesRegistered();

}  // namespace engine
