#pragma once

namespace engine {
class TypeRegistry;
}

namespace corvane {

// Registers the runner's demo behaviours (module "Corvane.Demo") so package
// scenes can use them.
void RegisterDemoTypes(engine::TypeRegistry& registry);

}  // namespace corvane
