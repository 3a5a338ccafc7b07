#pragma once

#include <memory>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/navigation/NavMeshInstance.h"

namespace engine {

class NavMeshAgent;

// The navigation state of the world: the added data instances and the agents.
// Each frame, after Update and the routines (FramePhase::AfterUpdate), it
// advances every agent once: requests go to the crowd of the instance the
// agent stands on, the crowds step, and the agents write their transforms.
// Main thread only.
class NavMeshWorld final : public ISystem {
 public:
  static NavMeshWorld& Instance();

  // 0 when the data cannot be added.
  int Add(Ref<NavMeshData> data, const Vector3& position, const Quaternion& rotation);
  bool Remove(int id);
  void RemoveAll();
  bool Contains(int id) const;
  NavMeshInstance* Find(int id) const;
  const std::vector<std::unique_ptr<NavMeshInstance>>& instances() const noexcept { return instances_; }
  // The data's tiles changed: every instance of it takes the new ones.
  void DataChanged(NavMeshData& data);

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  // Advances the agents by `deltaTime` (the frame does it; benches too).
  void StepAgents(float deltaTime);

  void Tick(FramePhase phase) override;

 private:
  NavMeshWorld() = default;
  void DetachAgentsOf(int instanceId);
  void EnsureRegistered();

  std::vector<std::unique_ptr<NavMeshInstance>> instances_;
  std::vector<NavMeshAgent*> agents_;
  int nextId_ = 1;
  bool registered_ = false;
};

}  // namespace engine
