/*
 * Declares one shared registry that groups systems and callback hooks by frame phase. Each phase
 * has its own entry list, a pending list, and flags for a run in progress and for removed entries.
 */
#pragma once

// Internal to engine/core: engine systems and hooks per frame phase.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/ISystem.h"

namespace engine {

class FrameHookRegistry {
 public:
  static FrameHookRegistry& instance();

  void AddSystem(ISystem* system, FramePhase phase, int order);
  void RemoveSystem(ISystem* system);
  std::uint64_t AddHook(FramePhase phase, std::function<void()> hook, int order);
  void RemoveHook(std::uint64_t token);
  void Run(FramePhase phase);

 private:
  struct Entry {
    int order;
    std::uint64_t token;
    ISystem* system;
    std::function<void()> hook;
    bool removed;
  };
  struct Phase {
    std::vector<Entry> entries;
    std::vector<Entry> pending;
    bool running = false;
    bool hasRemoved = false;
  };
  void Insert(Phase& phase, Entry entry);
  void Settle(Phase& phase);

  // Count is the last enumerator, so it sizes the array to the ten real phases and is not itself a
  // valid index.
  Phase phases_[static_cast<int>(FramePhase::Count)];
  std::uint64_t nextToken_ = 1;
};

}  // namespace engine
