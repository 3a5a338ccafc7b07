// Builds a small navmesh from hand-made sources whose vertices, indices,
// sizes and transforms come from the input (a mesh from content is outside
// input). Any floats, NaN and huge values included, and any indices must
// give a mesh or an empty one; a crash, a sanitizer report or a refusal of
// the valid settings is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  float Float() {
    float value = 0.0f;
    if (at_ + 4 <= size_) std::memcpy(&value, data_ + at_, 4);
    at_ += 4;
    return value;
  }
  int Byte() { return at_ < size_ ? data_[at_++] : (at_++, 0); }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::Debug::SetConsoleOutput(false), true);
  (void)quiet;
  Reader in(data, size);
  std::vector<engine::NavMeshBuildSource> sources;
  while (!in.done() && sources.size() < 4) {
    engine::NavMeshBuildSource source;
    source.shape = static_cast<engine::NavMeshBuildSourceShape>(std::vector<int>{0, 2, 3, 4}[in.Byte() % 4]);
    source.area = in.Byte() % 34 - 1;
    source.size = {in.Float(), in.Float(), in.Float()};
    source.transform = engine::Matrix4x4::Translate({in.Float(), in.Float(), in.Float()});
    if (source.shape == engine::NavMeshBuildSourceShape::Mesh) {
      auto geometry = std::make_shared<engine::NavMeshGeometry>();
      const int vertices = in.Byte() % 24;
      for (int i = 0; i < vertices; ++i) geometry->vertices.push_back({in.Float(), in.Float(), in.Float()});
      const int indices = in.Byte() % 48;
      for (int i = 0; i < indices; ++i) geometry->indices.push_back(in.Byte() - 8);
      source.sourceObject = geometry;
    }
    sources.push_back(source);
  }
  engine::NavMeshBuildSettings settings;
  settings.voxelSize = 0.25f;
  settings.tileSize = 16;
  const engine::Bounds box({0, 0, 0}, {8, 4, 8});
  if (!engine::NavMeshBuilder::BuildNavMeshData(settings, sources, box, {}, engine::Quaternion::identity()))
    std::abort();
  return 0;
}
