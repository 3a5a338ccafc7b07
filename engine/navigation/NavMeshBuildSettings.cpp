/*
 * Checks build settings and hashes them to tell whether earlier tiles can be kept. A build job
 * calls Validate first and passes on the text it returns; Hash is compared with that of the
 * previous data and also seeds each tile's hash.
 */
#include "engine/navigation/NavMeshBuildSettings.h"

#include <cmath>
#include <cstring>

#include "engine/core/Debug.h"

namespace engine {
namespace {

bool Positive(float value) { return std::isfinite(value) && value > 0.0f; }

std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

}  // namespace

std::string NavMeshBuildSettings::Validate() const {
  if (!Positive(agentRadius)) return Debug::Format("agent radius %g must be above 0", agentRadius);
  if (!Positive(agentHeight)) return Debug::Format("agent height %g must be above 0", agentHeight);
  // NaN < 0 is false, so without isfinite a NaN would pass the range test.
  if (!std::isfinite(agentClimb) || agentClimb < 0.0f) return Debug::Format("agent climb %g must not be negative", agentClimb);
  if (!std::isfinite(agentSlope) || agentSlope < 0.0f || agentSlope > 89.0f)
    return Debug::Format("agent slope %g must lie in 0..89 degrees", agentSlope);
  if (!std::isfinite(voxelSize) || voxelSize < 0.01f) return Debug::Format("voxel size %g must be at least 0.01", voxelSize);
  if (tileSize < 16 || tileSize > 1024) return Debug::Format("tile size %d must lie in 16..1024 cells", tileSize);
  if (!std::isfinite(minRegionArea) || minRegionArea < 0.0f)
    return Debug::Format("minimum region area %g must not be negative", minRegionArea);
  return {};
}

// agentTypeID stays out, so data that differs only in it keeps its tiles. The floats are hashed by
// bit pattern.
std::uint64_t NavMeshBuildSettings::Hash() const {
  std::uint64_t hash = 14695981039346656037ull;
  const float values[] = {agentRadius, agentHeight, agentClimb, agentSlope, voxelSize, minRegionArea};
  hash = Mix(hash, values, sizeof values);
  return Mix(hash, &tileSize, sizeof tileSize);
}

}  // namespace engine
