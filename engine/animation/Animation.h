#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/ClipPlayback.h"
#include "engine/animation/WrapMode.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

// The legacy clip player: named clips, one playing at a time, advanced each
// frame by Time.deltaTime with the clips' events sent to the object's
// behaviours (timing as in ClipPlayback). A clip that plays once stops after
// its end (its events at the end fire first); ClampForever holds and keeps
// playing; Loop and PingPong repeat. `wrapMode` other than Default replaces
// the clips' own. With playAutomatically the default `clip` starts at Start.
class Animation : public Behaviour {
  ENGINE_OBJECT(Animation, Behaviour)

 public:
  Animation();
  ~Animation() override;

  std::uint32_t UsedHooks() const override { return FrameHooks::Update; }
  void Start() override;
  void Update() override;

  AnimationClip* clip() const noexcept { return clip_.get(); }
  void setClip(AnimationClip* clip);
  bool playAutomatically() const noexcept { return playAutomatically_; }
  void setPlayAutomatically(bool play) noexcept { playAutomatically_ = play; }
  WrapMode wrapMode() const noexcept { return wrapMode_; }
  void setWrapMode(WrapMode mode) noexcept { wrapMode_ = mode; }

  // Clips by name: the document form lists clips, named after themselves.
  std::vector<Ref<AnimationClip>> clips() const;
  void setClips(const std::vector<Ref<AnimationClip>>& clips);
  void AddClip(AnimationClip* clip, std::string name);
  void RemoveClip(std::string_view name);
  void RemoveClip(AnimationClip* clip);
  AnimationClip* GetClip(std::string_view name) const;
  int GetClipCount() const noexcept { return static_cast<int>(entries_.size()); }

  // Plays the default clip / the named clip from its start; false when there is none.
  bool Play();
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const noexcept { return playback_.active(); }
  bool IsPlaying(std::string_view name) const;
  // Name of the clip playing ("" when none).
  const std::string& playingName() const noexcept { return playingName_; }
  // Seconds into the playing clip (loops counted).
  double time() const noexcept { return playback_.time(); }

  // Advances now by `deltaTime` seconds (what Update does each frame).
  void Advance(float deltaTime);

 protected:
  void OnDeath() override;

 private:
  struct Entry {
    std::string name;
    Ref<AnimationClip> clip;
  };
  WrapMode EffectiveMode(const AnimationClip& clip) const;

  std::vector<Entry> entries_;
  Ref<AnimationClip> clip_;
  ClipPlayback playback_;
  std::string playingName_;
  std::uint64_t generation_ = 0;
  WrapMode wrapMode_ = WrapMode::Default;
  bool playAutomatically_ = true;
};

}  // namespace engine
