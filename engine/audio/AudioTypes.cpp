/*
 * Describes the audio classes to the type registry, so that scripts can create them and reach
 * their members by name. RegisterAudioTypes fills whichever registry it is given, one helper per
 * group of classes. EnsureAudioTypesRegistered does this for the global registry and logs what
 * sealing reports.
 */
#include "engine/audio/AudioTypes.h"

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipPlayable.h"
#include "engine/audio/AudioPlayableOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PlayableGraph.h"
#include "engine/core/Debug.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

constexpr const char* kModule = "Engine";

void RegisterClip(TypeRegistry& r) {
  // Each property names only a getter, so this binding offers no way to change a clip's length or
  // format after Create.
  r.Class<AudioClip>(kModule, "AudioClip")
      .Constructor<>()
      .Static<[](std::string name, int lengthSamples, int channels, int frequency) {
        return AudioClip::Create(std::move(name), lengthSamples, channels, frequency);
      }>("Create")
      .Property<&AudioClip::length>("length", {.doc = "Seconds"})
      .Property<&AudioClip::samples>("samples")
      .Property<&AudioClip::channels>("channels")
      .Property<&AudioClip::frequency>("frequency");
}

void RegisterSource(TypeRegistry& r) {
  // The clip and pitch go through their setters, so a write by name still stops and rewinds the
  // source on a new clip, or clamps the pitch: 5 becomes 3. Volume, loop, mute and playOnAwake are
  // bound as plain fields and get no such check. Time is left without the serialized flag, as it
  // is play state and not a setting.
  r.Class<AudioSource>(kModule, "AudioSource")
      .Property<&AudioSource::clip, &AudioSource::setClip>("clip", {.serialized = true})
      .Field<&AudioSource::volume>("volume", {.serialized = true})
      .Property<&AudioSource::pitch, &AudioSource::setPitch>("pitch", {.doc = "0 to 3", .serialized = true})
      .Field<&AudioSource::loop>("loop", {.serialized = true})
      .Field<&AudioSource::mute>("mute", {.serialized = true})
      .Field<&AudioSource::playOnAwake>("playOnAwake", {.serialized = true})
      .Property<&AudioSource::time, &AudioSource::setTime>("time")
      .Property<&AudioSource::isPlaying>("isPlaying")
      .Method<&AudioSource::Play>("Play")
      .Method<&AudioSource::Pause>("Pause")
      .Method<&AudioSource::UnPause>("UnPause")
      .Method<&AudioSource::Stop>("Stop");
}

void RegisterGraph(TypeRegistry& r) {
  // Create is bound twice because a default argument is not part of a C++ function's type. Each
  // lambda fixes one argument count, and the first leaves the name to its default.
  r.Class<PlayableGraph>(kModule, "PlayableGraph")
      .Static<[]() { return PlayableGraph::Create(); }>("Create")
      .Static<[](std::string name) { return PlayableGraph::Create(std::move(name)); }>("Create")
      .Method<&PlayableGraph::Play>("Play")
      .Method<&PlayableGraph::Stop>("Stop")
      .Method<&PlayableGraph::Destroy>("Destroy")
      .Method<&PlayableGraph::IsPlaying>("IsPlaying")
      .Method<&PlayableGraph::IsValid>("IsValid")
      .Method<&PlayableGraph::GetPlayableCount>("GetPlayableCount")
      .Method<&PlayableGraph::GetOutputCount>("GetOutputCount");
  // As with the graph, two lambdas stand for the short and the long form of Create. The accessor
  // named clip is exposed as GetClip, to pair with SetClip.
  r.Class<AudioClipPlayable>(kModule, "AudioClipPlayable")
      .Static<[](PlayableGraph* g, AudioClip* clip) { return AudioClipPlayable::Create(g, clip); }>("Create")
      .Static<[](PlayableGraph* g, AudioClip* clip, bool looping) {
        return AudioClipPlayable::Create(g, clip, looping);
      }>("Create")
      .Method<&AudioClipPlayable::IsValid>("IsValid")
      .Method<&AudioClipPlayable::GetSpeed>("GetSpeed")
      .Method<&AudioClipPlayable::SetSpeed>("SetSpeed")
      .Method<&AudioClipPlayable::GetTime>("GetTime")
      .Method<&AudioClipPlayable::SetTime>("SetTime")
      .Method<&AudioClipPlayable::GetDuration>("GetDuration")
      .Method<&AudioClipPlayable::SetDuration>("SetDuration")
      .Method<&AudioClipPlayable::IsDone>("IsDone")
      .Method<&AudioClipPlayable::SetDone>("SetDone")
      .Method<&AudioClipPlayable::clip>("GetClip")
      .Method<&AudioClipPlayable::SetClip>("SetClip")
      .Field<&AudioClipPlayable::looping>("looping");
  r.Class<AudioPlayableOutput>(kModule, "AudioPlayableOutput")
      .Static<[](PlayableGraph* g, std::string name, AudioSource* target) {
        return AudioPlayableOutput::Create(g, std::move(name), target);
      }>("Create")
      .Method<&AudioPlayableOutput::IsValid>("IsValid")
      .Method<&AudioPlayableOutput::GetTarget>("GetTarget")
      .Method<&AudioPlayableOutput::SetTarget>("SetTarget")
      .Method<&AudioPlayableOutput::GetSourcePlayable>("GetSourcePlayable")
      .Method<&AudioPlayableOutput::SetSourcePlayable>("SetSourcePlayable",
                                                       {.doc = "false for a playable of another graph"});
}

}  // namespace

void RegisterAudioTypes(TypeRegistry& registry) {
  RegisterClip(registry);
  RegisterSource(registry);
  RegisterGraph(registry);
}

void EnsureAudioTypesRegistered() {
  // The initializer of a local static runs once, even when several threads make the first call, so
  // the classes are not registered again by later calls.
  static const bool once = [] {
    EnsureEngineTypesRegistered();
    RegisterAudioTypes(TypeRegistry::Global());
    return true;
  }();
  (void)once;
  // Outside the static, so Seal runs on each call. Its problems are logged one by one and do not
  // stop the caller.
  for (const std::string& problem : TypeRegistry::Global().Seal()) Debug::LogError("type registry: " + problem);
}

}  // namespace engine
