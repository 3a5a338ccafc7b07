#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace engine {

enum class NavMeshBuildSourceShape : int { Mesh = 0, Box = 2, Sphere = 3, Capsule = 4 };

// One piece of walkable or blocking geometry for a build. `transform` places
// the shape (local to world); `size` is the box size, the sphere's diameter
// in x, or the capsule's diameter in x and full height in y (along local y).
struct NavMeshBuildSource {
  NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Box;
  Matrix4x4 transform = Matrix4x4::identity();
  Vector3 size{1, 1, 1};
  std::shared_ptr<const NavMeshGeometry> sourceObject;  // Mesh shape only
  int area = 0;                                         // 0 walkable, 1 not walkable, 2.. user areas
  Ref<Component> component;                             // where it came from; none for hand-made sources
};

}  // namespace engine
