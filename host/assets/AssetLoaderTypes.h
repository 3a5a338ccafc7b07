#pragma once

namespace engine {
class TypeRegistry;
}

namespace VeViruzirudo {

// Script-visible loader classes of module VeViruzirudo:
// AddressablesAsyncLoader, BaseAssetAsyncLoader, ResourceAsyncOperation.
void RegisterAssetLoaderTypes(engine::TypeRegistry& registry);

}  // namespace VeViruzirudo
