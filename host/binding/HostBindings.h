#pragma once

namespace engine {
class LuaState;
class TypeRegistry;
}  // namespace engine

namespace Corvane {

// Registers the host's script-visible classes into `registry` (once per
// registry): top module KaConfig, KaBuild, Manager, Base; module Corvane
// Util, LuaHelper, GameManager, LuaManager. Seals the registry.
void RegisterHostTypes(engine::TypeRegistry& registry);

// Registers the host's scene components that are not script-visible
// members (the boot component "Main", under Corvane) so scene documents can
// name them. Call before sealing.
void RegisterSceneComponents(engine::TypeRegistry& registry);

// Registers the host types into the global registry and builds their
// script side in `lua`; logs "Register lua type cost time: {ms}".
void BindHostTypes(engine::LuaState& lua);

}  // namespace Corvane
