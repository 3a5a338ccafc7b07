#include "host/navigation/RuntimeBake.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

void RuntimeBake::Awake() { surface = engine::Ref<engine::NavMeshSurface>(GetComponent<engine::NavMeshSurface>()); }

void RuntimeBake::Bake() {
  engine::Debug::Log("RuntimeBake Bake");
  // A surface added after this component woke is still found.
  if (!surface.IsAlive()) surface = engine::Ref<engine::NavMeshSurface>(GetComponent<engine::NavMeshSurface>());
  if (surface.IsAlive()) surface->BuildNavMesh();
}
