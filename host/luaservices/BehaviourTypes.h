#pragma once

namespace engine {
class TypeRegistry;
}

namespace Corvane {

// Registers the Lua-bound behaviours: top module LuaMonoBehavior,
// LuaBehaviour, KaAnimationEvent, AnimatorCBHelper (with AniCBParam),
// SortLayerReference; module LuaBindHelp.Framework LuaBind, VariableArray,
// Variable, ScriptReference and their enumerations. Does not seal.
void RegisterBehaviourTypes(engine::TypeRegistry& registry);

}  // namespace Corvane
