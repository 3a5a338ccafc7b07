#pragma once

#include <string>
#include <vector>

#include "host/boot/Manager.h"

namespace Corvane {

// Keeps the manager host object alive across scene loads and starts the Lua
// host; closes it when destroyed.
class GameManager : public Manager {
  ENGINE_OBJECT(Corvane::GameManager, Corvane::Manager)

 public:
  static bool initialize;

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> downloadFiles;
};

}  // namespace Corvane
