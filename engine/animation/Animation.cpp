/*
 * Plays one clip at a time for a component, chosen by name from a list of entries. Update passes
 * the frame time to Advance, which lets playback_ move the clip's time and send its events, then
 * stops a clip that plays once when it has reached its end. Event handlers may call back into Play
 * or Stop during that step, so both raise generation_, and Advance compares it with the value it
 * saved.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::Start() {
  if (playAutomatically_ && clip_ != nullptr && !isPlaying()) Play();
}

void Animation::Update() { Advance(Time::deltaTime()); }

void Animation::setClip(AnimationClip* clip) {
  clip_ = Ref<AnimationClip>(clip);
  if (clip != nullptr && GetClip(clip->name()) == nullptr) AddClip(clip, clip->name());
}

std::vector<Ref<AnimationClip>> Animation::clips() const {
  std::vector<Ref<AnimationClip>> out;
  for (const Entry& e : entries_) out.push_back(e.clip);
  return out;
}

void Animation::setClips(const std::vector<Ref<AnimationClip>>& clips) {
  entries_.clear();
  for (const Ref<AnimationClip>& c : clips)
    if (c != nullptr) AddClip(c.get(), c->name());
  // Replacing the list must not lose the default clip, since Play() without a name finds it only
  // through an entry.
  if (clip_ != nullptr && GetClip(clip_->name()) == nullptr) AddClip(clip_.get(), clip_->name());
}

void Animation::AddClip(AnimationClip* clip, std::string name) {
  if (clip == nullptr) return;
  for (Entry& e : entries_) {
    if (e.name == name) {
      e.clip = Ref<AnimationClip>(clip);
      return;
    }
  }
  entries_.push_back({std::move(name), Ref<AnimationClip>(clip)});
}

void Animation::RemoveClip(std::string_view name) {
  if (playingName_ == name) Stop();
  std::erase_if(entries_, [name](const Entry& e) { return e.name == name; });
}

void Animation::RemoveClip(AnimationClip* clip) {
  if (playback_.clip() == clip) Stop();
  std::erase_if(entries_, [clip](const Entry& e) { return e.clip.get() == clip; });
}

AnimationClip* Animation::GetClip(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.clip.get();
  return nullptr;
}

bool Animation::Play() {
  if (clip_ == nullptr) return false;
  for (const Entry& e : entries_)
    if (e.clip == clip_) return Play(e.name);
  return false;
}

bool Animation::Play(std::string_view name) {
  AnimationClip* clip = GetClip(name);
  if (clip == nullptr) return false;
  ++generation_;
  playingName_ = std::string(name);
  playback_.Start(clip);
  return true;
}

void Animation::Stop() {
  ++generation_;
  playback_.Stop();
  playingName_.clear();
}

void Animation::Stop(std::string_view name) {
  if (playingName_ == name) Stop();
}

bool Animation::IsPlaying(std::string_view name) const { return isPlaying() && playingName_ == name; }

WrapMode Animation::EffectiveMode(const AnimationClip& clip) const {
  return wrapMode_ != WrapMode::Default ? wrapMode_ : clip.wrapMode();
}

void Animation::Advance(float deltaTime) {
  if (!playback_.active()) return;
  // A handler may drop the last reference to this component or to the clip; these two references
  // keep both alive until the call ends.
  Ref<Animation> keep(this);
  Ref<AnimationClip> clip(playback_.clip());
  const std::uint64_t generation = generation_;
  // The component's wrap mode decides looping; the clip's events follow it.
  const WrapMode mode = EffectiveMode(*clip);
  playback_.OverrideLooping(mode == WrapMode::Loop || mode == WrapMode::PingPong);
  playback_.Advance(deltaTime, gameObject(), &generation_, generation);
  // Once a handler has called Play or Stop, the mode and clip read above belong to the earlier
  // playback and must not end the new one.
  if (!IsAlive() || generation != generation_) return;
  // Default left on both the component and the clip counts as once. With a length of 2, the clip
  // stops when time plus kSlack reaches 2.
  const bool once = mode != WrapMode::Loop && mode != WrapMode::PingPong && mode != WrapMode::ClampForever;
  if (once && playback_.time() + ClipPlayback::kSlack >= clip->length()) Stop();
}

void Animation::OnDeath() {
  entries_.clear();
  clip_ = nullptr;
  playback_.Stop();
  Behaviour::OnDeath();
}

}  // namespace engine
