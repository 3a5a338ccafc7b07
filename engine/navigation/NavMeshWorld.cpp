/*
 * Keeps the navmesh instances, looked up by id, and steps the agents and crowds once a frame.
 * Agents are linked to an instance by its id, so any path that removes an instance or changes its
 * grid detaches them first. The world registers itself with the runtime when the first data or
 * agent is added.
 */
#include "engine/navigation/NavMeshWorld.h"

#include <algorithm>

#include <DetourCrowd.h>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"

namespace engine {

NavMeshWorld& NavMeshWorld::Instance() {
  static NavMeshWorld world;
  return world;
}

void NavMeshWorld::EnsureRegistered() {
  if (registered_) return;
  Runtime::AddSystem(this, FramePhase::AfterUpdate);
  registered_ = true;
}

int NavMeshWorld::Add(Ref<NavMeshData> data, const Vector3& position, const Quaternion& rotation) {
  if (!IsAlive(data.get())) {
    Debug::LogError("NavMesh.AddNavMeshData: no navmesh data given");
    return 0;
  }
  EnsureRegistered();
  auto instance = std::make_unique<NavMeshInstance>(nextId_, std::move(data), position, rotation.normalized());
  // A failed instance does not use up its id, because nextId_ advances only on success. It starts
  // at 1, which leaves 0 free to mean failure.
  if (!instance->ok()) return 0;
  instances_.push_back(std::move(instance));
  return nextId_++;
}

bool NavMeshWorld::Remove(int id) {
  const auto found = std::find_if(instances_.begin(), instances_.end(), [id](const auto& i) { return i->id() == id; });
  if (found == instances_.end()) return false;
  // Agents let go while the instance still exists; after the erase its crowd would be gone.
  DetachAgentsOf(id);
  instances_.erase(found);
  return true;
}

void NavMeshWorld::RemoveAll() {
  for (const auto& instance : instances_) DetachAgentsOf(instance->id());
  instances_.clear();
}

bool NavMeshWorld::Contains(int id) const { return Find(id) != nullptr; }

NavMeshInstance* NavMeshWorld::Find(int id) const {
  for (const auto& instance : instances_)
    if (instance->id() == id) return instance.get();
  return nullptr;
}

void NavMeshWorld::DataChanged(NavMeshData& data) {
  for (const auto& instance : instances_) {
    if (instance->data() != &data) continue;
    // A new tile grid means a new Detour mesh: its agents find their place
    // again. Otherwise the crowd replans around the swapped tiles itself.
    if (instance->GridChanged()) DetachAgentsOf(instance->id());
    instance->Refresh();
  }
}

void NavMeshWorld::DetachAgentsOf(int instanceId) {
  for (NavMeshAgent* agent : agents_)
    if (agent->instanceId() == instanceId) agent->Detach();
}

void NavMeshWorld::AddAgent(NavMeshAgent& agent) {
  EnsureRegistered();
  // Adding an agent twice keeps one entry, so it is stepped once a frame. The pointer is not
  // owned: the agent must be removed before it is destroyed.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavMeshWorld::RemoveAgent(NavMeshAgent& agent) {
  agent.Detach();
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void NavMeshWorld::StepAgents(float deltaTime) {
  // The loop uses an index because a callback that adds an agent may reallocate the vector, which
  // would invalidate iterators.
  for (std::size_t i = 0; i < agents_.size(); ++i) agents_[i]->BeforeCrowdStep();
  // With no time passed the crowds stand still, but both agent passes still run.
  if (deltaTime > 0.0f)
    for (const auto& instance : instances_)
      if (instance->hasCrowd()) instance->crowd()->update(deltaTime, nullptr);
  for (std::size_t i = 0; i < agents_.size(); ++i) agents_[i]->AfterCrowdStep(deltaTime);
}

void NavMeshWorld::Tick(FramePhase phase) {
  if (phase == FramePhase::AfterUpdate && !agents_.empty()) StepAgents(Time::deltaTime());
}

}  // namespace engine
