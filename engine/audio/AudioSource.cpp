/*
 * Keeps a sound source's playhead as a small state machine of playing, paused and time. Play puts
 * the source on the audio system's list, whose update calls Advance until playback ends; Follow
 * overwrites the same state from a playable graph instead.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"

namespace engine {

namespace {
float ClipLength(const AudioClip* clip) { return clip == nullptr ? 0.0f : clip->length(); }
}  // namespace

void AudioSource::setClip(AudioClip* clip) {
  if (clip == clip_.get()) return;
  Stop();
  clip_ = Ref<AudioClip>(clip);
}

void AudioSource::setPitch(float pitch) { pitch_ = std::clamp(pitch, 0.0f, 3.0f); }

void AudioSource::setTime(float seconds) { time_ = std::clamp(seconds, 0.0f, ClipLength(clip_.get())); }

void AudioSource::Play() {
  if (!IsAlive() || ClipLength(clip_.get()) <= 0.0f) return;
  if (playing_) time_ = 0.0f;
  playing_ = true;
  paused_ = false;
  AudioSystem::instance().Add(this);
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Pause cleared playing_, so Play does not rewind here and resumes from time_.
  Play();
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0f;
}

void AudioSource::Advance(float seconds) {
  if (!playing_) return;
  const float length = ClipLength(clip_.get());
  if (length <= 0.0f) {
    Stop();
    return;
  }
  time_ += seconds * pitch_;
  if (time_ < length) return;
  if (loop) {
    // With a 2 s clip, a step from 1.9 to 2.2 wraps to 0.2; fmod also handles a step longer than
    // the clip.
    time_ = std::fmod(time_, length);
  } else {
    Stop();
  }
}

void AudioSource::Follow(AudioClip* clip, float seconds, bool playing) {
  // Assigned directly, because setClip would stop and rewind the source whenever the clip changes.
  clip_ = Ref<AudioClip>(clip);
  time_ = std::clamp(seconds, 0.0f, ClipLength(clip));
  playing_ = playing;
  paused_ = false;
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDeath() {
  playing_ = false;
  clip_ = nullptr;
  Behaviour::OnDeath();
}

}  // namespace engine
