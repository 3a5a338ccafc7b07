#pragma once

namespace engine {
class TypeRegistry;
}

namespace Level::PropSelect {

// Module Level.PropSelect: the enumerations, Option, the node classes,
// SerializationNode and the data asset PropSelectScriptableObject.
// RainbowSwap's value and node class stay unregistered; scripts see such a
// node as a NodeBase.
void RegisterPropSelectTypes(engine::TypeRegistry& registry);

// Registers them into the global registry once and seals it, for loaders
// that meet the rule tree before (or without) the script binding.
void EnsurePropSelectTypesRegistered();

}  // namespace Level::PropSelect
