/*
 * Turns sources into navigation mesh tiles and rebuilds only those whose inputs differ. Create
 * checks the request, copies what it needs and resolves link areas; Run converts the sources to
 * meshes, hashes the inputs of each tile and builds where no earlier tile matches; ApplyTo moves
 * the result into a NavMeshData. The calls must come in that order, once per job. Tiles, inputs
 * and links per tile share one index, z * tilesX_ + x.
 */
#include "engine/navigation/NavMeshBuildJob.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/navigation/BuildThreadPool.h"
#include "engine/navigation/NavMeshAreaCosts.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace engine {
namespace {

// Detour's 32-bit polygon references leave 14 bits for tiles.
constexpr int kMaxTiles = 1 << 14;

std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

}  // namespace

// Partial cells round up, and a flat box still counts one layer. A 10 x 2 x 10 box at voxel size
// 0.1667 needs 60 * 60 cells and 24 layers, 86400 voxels.
double NavMeshBuildJob::VoxelCount(const Bounds& bounds, const NavMeshBuildSettings& settings) {
  const Vector3 size = bounds.size();
  const double cells = std::ceil(size.x / settings.voxelSize) * std::ceil(size.z / settings.voxelSize);
  return cells * std::max(1.0, std::ceil(static_cast<double>(size.y) / settings.cellHeight()));
}

std::unique_ptr<NavMeshBuildJob> NavMeshBuildJob::Create(const NavMeshBuildSettings& settings,
                                                         const std::vector<NavMeshBuildSource>& sources,
                                                         const Bounds& localBounds, const Vector3& position,
                                                         const Quaternion& rotation, const NavMeshData* previous,
                                                         const std::vector<NavMeshLinkData>* links,
                                                         std::string& error) {
  // Must come first: the voxel and tile counts below divide by voxelSize, which Validate keeps at
  // 0.01 or more.
  if (const std::string problem = settings.Validate(); !problem.empty()) {
    error = "NavMesh build refused: " + problem;
    return nullptr;
  }
  const Vector3 size = localBounds.size();
  // A NaN size would slip through the budget test, since voxels > budget is false for it.
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z) ||
      !std::isfinite(localBounds.center().sqrMagnitude())) {
    error = "NavMesh build refused: the build box is not finite";
    return nullptr;
  }
  const double voxels = VoxelCount(localBounds, settings);
  const double budget = static_cast<double>(NavMeshBuilder::voxelBudget());
  if (voxels > budget) {
    error = Debug::Format("NavMesh build refused: %.0f voxels exceed the budget of %.0f (box %g x %g x %g at voxel size %g)",
                          voxels, budget, size.x, size.y, size.z, settings.voxelSize);
    return nullptr;
  }
  auto job = std::unique_ptr<NavMeshBuildJob>(new NavMeshBuildJob());
  job->settings_ = settings;
  job->bounds_ = localBounds;
  job->position_ = position;
  job->rotation_ = rotation;
  const float tile = settings.tileWorldSize();
  const bool emptyBox = size.x <= 0.0f || size.z <= 0.0f;
  // Rounded up so the grid covers the box: a default tile is about 42.7 units wide, so a box 100
  // wide gets 3. An empty box gets no tiles.
  job->tilesX_ = emptyBox ? 0 : std::max(1, static_cast<int>(std::ceil(size.x / tile)));
  job->tilesZ_ = emptyBox ? 0 : std::max(1, static_cast<int>(std::ceil(size.z / tile)));
  if (static_cast<double>(job->tilesX_) * job->tilesZ_ > kMaxTiles) {
    error = Debug::Format("NavMesh build refused: %d x %d tiles exceed %d; raise the tile size", job->tilesX_,
                          job->tilesZ_, kMaxTiles);
    return nullptr;
  }
  job->sources_.reserve(sources.size());
  for (const NavMeshBuildSource& source : sources) {
    job->sources_.push_back(source);
    job->sources_.back().component = nullptr;  // the worker never touches scene objects
  }
  // Null links mean keep those of the previous data; an empty vector removes them all.
  if (links != nullptr)
    job->links_ = *links;
  else if (previous != nullptr)
    job->links_ = previous->links();
  if (previous != nullptr) {
    // Old tiles are matched by index, so they help only if the grid has the same shape. A moved
    // box is caught later, by the tile corners in TileHash.
    if (previous->buildSettings().Hash() == settings.Hash() && previous->tilesX() == job->tilesX_ &&
        previous->tilesZ() == job->tilesZ_)
      job->previous_ = previous->tiles();
  }
  // Done here because LinkArea writes the unlocked cost table, while Run may be on another thread.
  // linkAreas_ stays parallel to links_. A modifier of 0 or less adds no link area, and 0.5 is
  // raised to 1.
  for (const NavMeshLinkData& link : job->links_) {
    const int area = NavMeshTileBuilder::DetourArea(link.area) == 0xff ? 0 : link.area;
    job->linkAreas_.push_back(static_cast<unsigned char>(
        link.costModifier > 0.0f ? NavMeshAreaCosts::LinkArea(std::max(1.0f, link.costModifier), area) : area));
  }
  if (emptyBox)
    Debug::LogWarning("NavMesh build: the build box is empty; the mesh is empty");
  else if (sources.empty())
    Debug::LogWarning("NavMesh build: no sources inside the build box; the mesh is empty");
  return job;
}

// A link goes to the one tile holding its start, wherever it ends. With the box starting at x =
// -50 and tiles 42.7 wide, a start at x = 10 falls in column 1.
void NavMeshBuildJob::AssignLinks(std::vector<std::vector<NavMeshTileLink>>& perTile) const {
  const float tile = settings_.tileWorldSize();
  const Vector3 origin = bounds_.min();
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const NavMeshLinkData& link = links_[i];
    // Floor before the cast, since a plain cast would turn -0.5 into 0 and accept a start just
    // outside the box.
    const int x = static_cast<int>(std::floor((link.startPosition.x - origin.x) / tile));
    const int z = static_cast<int>(std::floor((link.startPosition.z - origin.z) / tile));
    if (x < 0 || z < 0 || x >= tilesX_ || z >= tilesZ_) {
      Debug::LogWarningFormat("NavMesh link %zu starts outside the build box; it is left out", i);
      continue;
    }
    NavMeshTileLink baked{};
    const Vector3 s = link.startPosition, e = link.endPosition;
    const float positions[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
    std::copy(positions, positions + 6, baked.positions);
    baked.radius = std::max(link.width * 0.5f, settings_.agentRadius);
    baked.area = linkAreas_[i];
    baked.flags = NavMeshTileBuilder::AreaFlags(link.area);
    baked.bidirectional = link.bidirectional;
    baked.userId = static_cast<unsigned int>(i);
    perTile[static_cast<std::size_t>(z * tilesX_ + x)].push_back(baked);
  }
}

// The result points into settings_ and meshes_, so it is valid only while this job lives and
// meshes_ is left alone. The border widens the search for meshes but not bmin and bmax, which hold
// the bare tile.
NavMeshTileInput NavMeshBuildJob::TileInput(int x, int z) const {
  NavMeshTileInput input;
  input.settings = &settings_;
  input.allMeshes = &meshes_;
  input.tileX = x;
  input.tileZ = z;
  const float tile = settings_.tileWorldSize();
  const Vector3 min = bounds_.min(), max = bounds_.max();
  input.bmin[0] = min.x + static_cast<float>(x) * tile;
  input.bmin[1] = min.y;
  input.bmin[2] = min.z + static_cast<float>(z) * tile;
  input.bmax[0] = input.bmin[0] + tile;
  input.bmax[1] = max.y;
  input.bmax[2] = input.bmin[2] + tile;
  const float border = static_cast<float>(NavMeshTileBuilder::BorderCells(settings_)) * settings_.voxelSize;
  const float lo[3] = {input.bmin[0] - border, input.bmin[1], input.bmin[2] - border};
  const float hi[3] = {input.bmax[0] + border, input.bmax[1], input.bmax[2] + border};
  for (int i = 0; i < static_cast<int>(meshes_.size()); ++i)
    if (meshes_[i].Overlaps(lo, hi)) input.meshes.push_back(i);
  return input;
}

// Meshes enter by content hash and not by index, so adding a source elsewhere leaves this tile
// reusable.
std::uint64_t NavMeshBuildJob::TileHash(const NavMeshTileInput& input) const {
  std::uint64_t hash = settings_.Hash();
  hash = Mix(hash, input.bmin, sizeof input.bmin);
  hash = Mix(hash, input.bmax, sizeof input.bmax);
  for (int index : input.meshes) hash = Mix(hash, &meshes_[index].hash, sizeof meshes_[index].hash);
  for (const NavMeshTileLink& link : input.links) {
    hash = Mix(hash, link.positions, sizeof link.positions);
    hash = Mix(hash, &link.radius, sizeof link.radius);
    const unsigned int packed[] = {link.area, link.flags, link.bidirectional ? 1u : 0u, link.userId};
    hash = Mix(hash, packed, sizeof packed);
  }
  return hash;
}

void NavMeshBuildJob::Run() {
  const Matrix4x4 toLocal = Matrix4x4::TRS(position_, rotation_, Vector3::one()).inverse();
  BuildThreadPool& pool = BuildThreadPool::Instance();
  // Sized up front so each pool task writes its own slot without a lock.
  meshes_.assign(sources_.size(), NavMeshInputMesh{});
  pool.ParallelFor(static_cast<int>(sources_.size()),
                   [&](int i) { meshes_[i] = NavMeshInputMesh::FromSource(sources_[i], toLocal); });

  const int count = tilesX_ * tilesZ_;
  std::vector<std::vector<NavMeshTileLink>> links(static_cast<std::size_t>(count));
  AssignLinks(links);
  tiles_.assign(static_cast<std::size_t>(count), NavMeshTile{});
  std::vector<NavMeshTileInput> inputs(static_cast<std::size_t>(count));
  // Links must be moved in before TileHash, which reads them. The index splits into column and
  // row: with 3 columns, 5 is x = 2, z = 1.
  pool.ParallelFor(count, [&](int i) {
    inputs[i] = TileInput(i % tilesX_, i / tilesX_);
    inputs[i].links = std::move(links[i]);
    tiles_[i].x = inputs[i].tileX;
    tiles_[i].z = inputs[i].tileZ;
    tiles_[i].hash = TileHash(inputs[i]);
  });
  std::vector<int> toBuild;
  for (int i = 0; i < count; ++i) {
    NavMeshTile& tile = tiles_[i];
    // previous_ is empty after a change of settings or grid, which sends all tiles to be built.
    // With null bytes there is nothing to reuse, even if the hash matches.
    if (i < static_cast<int>(previous_.size()) && previous_[i].hash == tile.hash && previous_[i].bytes) {
      tile.bytes = previous_[i].bytes;
      ++stats_.tilesReused;
    } else {
      toBuild.push_back(i);
    }
  }
  stats_.tilesBuilt = static_cast<int>(toBuild.size());
  pool.ParallelFor(static_cast<int>(toBuild.size()), [&](int k) {
    const int i = toBuild[k];
    tiles_[i].bytes = std::make_shared<const std::vector<unsigned char>>(NavMeshTileBuilder::Build(inputs[i]));
  });
  meshes_.clear();
}

// Moves tiles_ out, so a job can be applied once. The placement of `data` is left to the caller.
void NavMeshBuildJob::ApplyTo(NavMeshData& data) {
  // Changed against what the data holds now, not against the snapshot this
  // job started from: another update may have landed in between.
  const bool reshaped = data.tilesX_ != tilesX_ || data.tilesZ_ != tilesZ_;
  std::vector<std::pair<int, int>> changed;
  // Must run before tiles_ is moved. reshaped is tested first because data.tiles_ may be shorter
  // than tiles_. Bytes are compared by pointer: a tile still sharing its bytes with the data is
  // unchanged, a rebuilt one counts as changed even with an equal hash.
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    if (reshaped || data.tiles_[i].hash != tiles_[i].hash || data.tiles_[i].bytes != tiles_[i].bytes)
      changed.emplace_back(tiles_[i].x, tiles_[i].z);
  data.settings_ = settings_;
  data.bounds_ = bounds_;
  data.tilesX_ = tilesX_;
  data.tilesZ_ = tilesZ_;
  data.tiles_ = std::move(tiles_);
  data.links_ = links_;
  data.stats_ = stats_;
  data.changed_ = std::move(changed);
  ++data.version_;
}

}  // namespace engine
