#pragma once

namespace engine {
class TypeRegistry;
}

// Top-module CommonAnimationCurveSo and its CommonACItem entries.
void RegisterAnimationCurveSetTypes(engine::TypeRegistry& registry);

// Registers them into the global registry once and seals it, for loaders
// that meet curve sets before (or without) the script binding.
void EnsureAnimationCurveSetTypesRegistered();
