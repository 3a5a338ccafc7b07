/*
 * Holds raw pointers to the renderers and a version that rises on each add or remove. It owns
 * nothing: renderers add and remove themselves.
 */
#include "engine/render/SpriteRendererRegistry.h"

#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

struct List {
  std::vector<SpriteRenderer*> renderers;
  std::uint64_t version = 1;
};

List& Renderers() {
  // Created on first use, so a renderer built during static initialization finds it ready.
  static List list;
  return list;
}

}  // namespace

std::span<SpriteRenderer* const> SpriteRendererRegistry::all() { return Renderers().renderers; }

std::uint64_t SpriteRendererRegistry::version() { return Renderers().version; }

int SpriteRendererRegistry::Add(SpriteRenderer* renderer) {
  List& list = Renderers();
  list.renderers.push_back(renderer);
  ++list.version;
  return static_cast<int>(list.renderers.size()) - 1;
}

void SpriteRendererRegistry::Remove(int slot) {
  List& list = Renderers();
  if (slot < 0 || slot >= static_cast<int>(list.renderers.size())) return;
  SpriteRenderer* last = list.renderers.back();
  list.renderers[slot] = last;
  list.renderers.pop_back();
  // Removing slot 1 of A, B, C leaves A, C and tells C it is now 1. When the last slot is removed,
  // nobody moved.
  if (slot < static_cast<int>(list.renderers.size())) last->SetRegistrySlot(slot);
  ++list.version;
}

}  // namespace engine
