#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "host/scene_utils/SpriteSequence.h"

namespace Velmora::Util {

// Plays a SpriteSequence on its targets, looping. Each frame the time
// (game time, or its own clock fLocalTime) is taken modulo the sequence's
// total; the first entry whose running sum reaches it is shown, once per
// change.
class Sequencer : public engine::Behaviour {
  ENGINE_OBJECT(Sequencer, engine::Behaviour)

 public:
  engine::Ref<SpriteSequence> SS;
  bool bUseGlobalTime = false;
  float fLocalTime = 0.0f;
  int _iLastIndex = -1;
  // Summed once, on the first frame that has a sequence.
  float _fTotalTime = 0.0f;
  bool bIncludeChild = false;  // kept for scenes; not read
  std::vector<engine::Ref<engine::Component>> targets;

  std::uint32_t UsedHooks() const override { return engine::DetectFrameHooks<Sequencer>(); }
  void Update() override;

  // Does nothing: entries reach the targets through SS.
  void Do(int index) { (void)index; }

 private:
  bool totalComputed_ = false;
};

}  // namespace Velmora::Util
