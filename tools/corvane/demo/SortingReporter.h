#pragma once

#include "engine/core/Behaviour.h"

namespace corvane {

// Prints, once, every sprite below its object with the sprite it shows and
// its sorting order: how a designer checks a map's autotiling and depth
// sorting from the command line. It waits `reportFrame` frames so the
// deferred tile-set updates of the first frames have run.
class SortingReporter : public engine::Behaviour {
  ENGINE_OBJECT(SortingReporter, engine::Behaviour)

 public:
  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<SortingReporter>(); }
  void LateUpdate() override;

  int reportFrame = 3;
  bool quitAfterReport = false;

 private:
  void Report() const;
  int framesSeen_ = 0;
  bool reported_ = false;
};

}  // namespace corvane
