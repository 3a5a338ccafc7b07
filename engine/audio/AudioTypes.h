#pragma once

namespace engine {

class TypeRegistry;

// Registers the audio state for scripts (module "Engine"): AudioClip,
// the AudioSource component, and the playable graph (PlayableGraph,
// AudioClipPlayable, AudioPlayableOutput).
void RegisterAudioTypes(TypeRegistry& registry);

// EnsureEngineTypesRegistered(), then RegisterAudioTypes into
// TypeRegistry::Global() once, then seals.
void EnsureAudioTypesRegistered();

}  // namespace engine
