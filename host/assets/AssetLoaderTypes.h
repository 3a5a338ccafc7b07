#pragma once

namespace engine {
class TypeRegistry;
}

namespace VeViruzirudo {

// Script-visible loader classes of module VeViruzirudo:
// AddressablesAsyncLoader, BaseAssetAsyncLoader, ResourceAsyncOperation,
// AddressablesManager and its singleton base.
void RegisterAssetLoaderTypes(engine::TypeRegistry& registry);

}  // namespace VeViruzirudo
