#pragma once

namespace engine {

// Handle of a NavMeshData added to the world; stays harmless after removal.
struct NavMeshDataInstance {
  int id = 0;
  bool valid() const;
  void Remove();
};

}  // namespace engine
