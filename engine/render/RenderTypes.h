#pragma once

namespace engine {

class TypeRegistry;

// Registers engine/render's classes and enumerations (module "Engine"):
// Texture, Texture2D, Sprite, SpriteAtlas, Material, Renderer, SpriteRenderer,
// SpriteMask, ParticleSystemRenderer, the static SortingLayer, FilterMode,
// TextureWrapMode, SpriteMaskInteraction, SpriteDrawMode.
void RegisterRenderTypes(TypeRegistry& registry);

// EnsureEngineTypesRegistered(), then RegisterRenderTypes into
// TypeRegistry::Global() once, then seals.
void EnsureRenderTypesRegistered();

}  // namespace engine
