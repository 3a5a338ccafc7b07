#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshData.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace engine {

// One NavMeshData placed in the world: its own Detour mesh (a copy of the
// data's tiles, in the data's space), a query object and, once an agent
// walks on it, a crowd. Queries convert world points into the data's space
// and back. Main thread only.
class NavMeshInstance {
 public:
  static constexpr int kMaxAgents = 256;
  static constexpr int kQueryNodes = 4096;

  NavMeshInstance(int id, Ref<NavMeshData> data, const Vector3& position, const Quaternion& rotation);
  ~NavMeshInstance();
  NavMeshInstance(const NavMeshInstance&) = delete;
  NavMeshInstance& operator=(const NavMeshInstance&) = delete;

  bool ok() const noexcept { return mesh_ != nullptr; }
  int id() const noexcept { return id_; }
  NavMeshData* data() const noexcept { return data_.get(); }
  dtNavMesh* mesh() const noexcept { return mesh_; }
  dtNavMeshQuery* query() const noexcept { return query_; }
  // Created on first use.
  dtCrowd* crowd();
  bool hasCrowd() const noexcept { return crowd_ != nullptr; }

  Vector3 ToLocal(const Vector3& world) const;
  Vector3 ToWorld(const Vector3& local) const;
  Vector3 DirectionToWorld(const Vector3& local) const;
  Vector3 DirectionToLocal(const Vector3& world) const;

  // The data's tile grid differs from this mesh's: Refresh starts over
  // (and drops the crowd).
  bool GridChanged() const;
  // The data's tiles changed: swap the changed ones in, or start over.
  void Refresh();

 private:
  bool Create();
  void Destroy();
  void AddTile(const NavMeshTile& tile);
  void ReportLooseLinks() const;

  int id_;
  Ref<NavMeshData> data_;
  Vector3 position_;
  Quaternion rotation_;
  Quaternion inverse_;
  std::uint64_t version_ = 0;
  float origin_[3] = {0, 0, 0};
  float tileWidth_ = 0.0f;
  int tilesX_ = 0;
  int tilesZ_ = 0;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
};

}  // namespace engine
