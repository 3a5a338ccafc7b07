#pragma once

#include <vector>

#include "engine/core/ISystem.h"
#include "engine/audio/PlayableGraph.h"
#include "engine/core/Ref.h"

namespace engine {

class AudioSource;

// Advances the playing sources, then the playing graphs (so an output's
// routing has the last word on a source it drives), once per frame after
// Update (FramePhase::AfterUpdate) by the scaled delta. Sources and graphs
// that stopped or died leave the lists. Main thread only.
class AudioSystem : public ISystem {
 public:
  static AudioSystem& instance();

  void Tick(FramePhase phase) override;
  void Update(float seconds);

  void Add(AudioSource* source);
  void Add(PlayableGraph* graph);
  int playingSourceCount() const;

 private:
  AudioSystem() = default;
  void Join();

  std::vector<Ref<AudioSource>> sources_;
  std::vector<Ref<PlayableGraph>> graphs_;
  bool registered_ = false;
};

}  // namespace engine
