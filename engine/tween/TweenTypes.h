#pragma once

namespace engine {

class TypeRegistry;

// Registers the tween library for scripts (module "Engine"): the
// enumerations Ease, LoopType, PathType and TweenEvent, the classes Tween,
// Tweener and Sequence, and the static class Tweens that makes tweens of
// transforms and sequences and kills them by target.
void RegisterTweenTypes(TypeRegistry& registry);

// EnsureEngineTypesRegistered(), then RegisterTweenTypes into
// TypeRegistry::Global() once, then seals.
void EnsureTweenTypesRegistered();

}  // namespace engine
