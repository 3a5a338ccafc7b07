/*
 * Fronts the build jobs: checks the data, creates a job, then runs it here or queues it. A
 * synchronous call goes through Create, Run and ApplyTo on the calling thread, and an update then
 * tells NavMeshWorld; the asynchronous one hands the job to NavMeshUpdateQueue after Create. A
 * refusal comes back from Create as an error text, which is logged here, and leaves the data as it
 * was. The voxel budget and thread count are shared by all builds.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <atomic>

#include "engine/core/Debug.h"
#include "engine/navigation/BuildThreadPool.h"
#include "engine/navigation/NavMeshBuildJob.h"
#include "engine/navigation/NavMeshSourceCollector.h"
#include "engine/navigation/NavMeshUpdateQueue.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {
namespace {

// Atomic, so it can be read and set from different threads.
std::atomic<std::uint64_t> budget{NavMeshBuilder::kDefaultVoxelBudget};

bool Usable(const NavMeshData* data, const char* call) {
  if (IsAlive(data)) return true;
  Debug::LogErrorFormat("NavMeshBuilder.%s: no navmesh data given", call);
  return false;
}

// A job over `data`'s place in the world; a refused one is logged and answers null.
std::unique_ptr<NavMeshBuildJob> JobFor(NavMeshData& data, const NavMeshBuildSettings& settings,
                                        const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds,
                                        const std::vector<NavMeshLinkData>* links) {
  std::string error;
  // Passing `data` as the previous data lets unchanged tiles be reused and, with null links, keeps
  // its links.
  auto job = NavMeshBuildJob::Create(settings, sources, localBounds, data.position(), data.rotation(), &data, links,
                                     error);
  if (!job) Debug::LogError(error);
  return job;
}

// Builds on the calling thread and puts the result into the world at once.
bool RunNow(NavMeshData& data, std::unique_ptr<NavMeshBuildJob> job) {
  // JobFor has already logged why.
  if (!job) return false;
  job->Run();
  job->ApplyTo(data);
  // Comes after ApplyTo, so the world is told once the new tiles are in place.
  NavMeshWorld::Instance().DataChanged(data);
  return true;
}

}  // namespace

void NavMeshBuilder::CollectSources(const Bounds& includedWorldBounds, int includedLayerMask, int defaultArea,
                                    const std::vector<NavMeshBuildMarkup>& markups,
                                    std::vector<NavMeshBuildSource>& results) {
  NavMeshSourceCollector::CollectSources(includedWorldBounds, includedLayerMask, defaultArea, markups, results);
}

Ref<NavMeshData> NavMeshBuilder::BuildNavMeshData(const NavMeshBuildSettings& buildSettings,
                                                  const std::vector<NavMeshBuildSource>& sources,
                                                  const Bounds& localBounds, const Vector3& position,
                                                  const Quaternion& rotation,
                                                  const std::vector<NavMeshLinkData>& links) {
  std::string error;
  // No previous data, so nothing is reused and the whole grid is built.
  auto job = NavMeshBuildJob::Create(buildSettings, sources, localBounds, position, rotation, nullptr, &links, error);
  if (!job) {
    Debug::LogError(error);
    return nullptr;
  }
  job->Run();
  Ref<NavMeshData> data(new NavMeshData());
  // ApplyTo does not copy the placement, so it is set here. The world is not told, as this new
  // data has not been added to it.
  data->setPosition(position);
  data->setRotation(rotation);
  job->ApplyTo(*data);
  return data;
}

bool NavMeshBuilder::UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& buildSettings,
                                       const std::vector<NavMeshBuildSource>& sources, const Bounds& localBounds) {
  if (!Usable(data, "UpdateNavMeshData")) return false;
  return RunNow(*data, JobFor(*data, buildSettings, sources, localBounds, nullptr));
}

Ref<NavMeshUpdateOperation> NavMeshBuilder::UpdateNavMeshDataAsync(NavMeshData* data,
                                                                   const NavMeshBuildSettings& buildSettings,
                                                                   const std::vector<NavMeshBuildSource>& sources,
                                                                   const Bounds& localBounds) {
  if (!Usable(data, "UpdateNavMeshDataAsync")) return nullptr;
  auto job = JobFor(*data, buildSettings, sources, localBounds, nullptr);
  if (!job) return nullptr;
  return NavMeshUpdateQueue::Instance().Enqueue(Ref<NavMeshData>(data), std::move(job));
}

// Reuses the stored settings and box so that tiles without a link change hash as before. `sources`
// replaces the geometry as well, so it must match the last build if only the links are to change.
bool NavMeshBuilder::SetLinks(NavMeshData* data, const std::vector<NavMeshLinkData>& links,
                              const std::vector<NavMeshBuildSource>& sources) {
  if (!Usable(data, "SetLinks")) return false;
  return RunNow(*data, JobFor(*data, data->buildSettings(), sources, data->sourceBounds(), &links));
}

void NavMeshBuilder::WaitForAsyncUpdates() { NavMeshUpdateQueue::Instance().WaitForWorker(); }

std::uint64_t NavMeshBuilder::voxelBudget() { return budget.load(); }
// The budget is read in NavMeshBuildJob::Create, so a change affects later jobs and not those
// already queued.
void NavMeshBuilder::setVoxelBudget(std::uint64_t voxels) { budget.store(voxels); }
int NavMeshBuilder::buildThreads() { return BuildThreadPool::Instance().threadCount(); }
void NavMeshBuilder::setBuildThreads(int threads) { BuildThreadPool::Instance().setThreadCount(threads); }

}  // namespace engine
