/*
 * Answers questions about the running application from one process-wide State, which all accessors
 * reach through state(). Most functions read or write a single field without locking; only focus
 * and pause notices go through a mutex. Quit and the Notify functions just record a request, and
 * nothing here acts on it.
 */
#include "engine/core/Application.h"

#include "engine/core/ApplicationState.h"

namespace engine {

// Created on first use, and the language runs that initialisation once even if threads race to it.
// This covers the creation only, not later access to the fields.
Application::State& Application::state() {
  static State* state = new State();  // outlives static destructors: other threads may log
  return *state;
}

// An emulated platform wins over the built-in one. The build itself can only answer with one of
// three players, so isMobilePlatform and isEditor are true only under emulation.
RuntimePlatform Application::platform() {
  const State& s = state();
  if (s.emulatedPlatform) return *s.emulatedPlatform;
#if defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

void Application::SetEmulatedPlatform(RuntimePlatform platform) { state().emulatedPlatform = platform; }
void Application::ClearEmulatedPlatform() { state().emulatedPlatform.reset(); }

bool Application::isMobilePlatform() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

bool Application::isEditor() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor ||
         p == RuntimePlatform::LinuxEditor;
}

// The string getters return references into the shared state, so a later setter call changes what
// a held reference shows; copy the string to keep the old value.
const std::string& Application::version() { return state().version; }
void Application::setVersion(std::string value) { state().version = std::move(value); }
const std::string& Application::identifier() { return state().identifier; }
void Application::setIdentifier(std::string value) { state().identifier = std::move(value); }
const std::string& Application::productName() { return state().productName; }
void Application::setProductName(std::string value) { state().productName = std::move(value); }
const std::string& Application::companyName() { return state().companyName; }
void Application::setCompanyName(std::string value) { state().companyName = std::move(value); }

const std::string& Application::dataPath() { return state().dataPath; }
void Application::setDataPath(std::string path) { state().dataPath = std::move(path); }
const std::string& Application::persistentDataPath() { return state().persistentDataPath; }
void Application::setPersistentDataPath(std::string path) { state().persistentDataPath = std::move(path); }
const std::string& Application::streamingAssetsPath() { return state().streamingAssetsPath; }
void Application::setStreamingAssetsPath(std::string path) { state().streamingAssetsPath = std::move(path); }
const std::string& Application::temporaryCachePath() { return state().temporaryCachePath; }
void Application::setTemporaryCachePath(std::string path) { state().temporaryCachePath = std::move(path); }

int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }
bool Application::runInBackground() { return state().runInBackground; }
void Application::setRunInBackground(bool value) { state().runInBackground = value; }

// NotifyFocus and NotifyPause only queue a notice, so isFocused and isPaused do not change during
// those calls.
bool Application::isPlaying() { return state().playing; }
bool Application::isFocused() { return state().focused; }
bool Application::isPaused() { return state().paused; }

// Leaves the exit code alone: setExitCode(3) followed by Quit() still exits with 3, while Quit(0)
// would overwrite it.
void Application::Quit() { state().quitRequested = true; }
void Application::Quit(int exitCode) {
  state().exitCode = exitCode;
  state().quitRequested = true;
}
bool Application::quitRequested() { return state().quitRequested; }
int Application::exitCode() { return state().exitCode; }
void Application::setExitCode(int exitCode) { state().exitCode = exitCode; }

void Application::NotifyFocus(bool focused) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.noticeLock);
  // The first value selects the kind, true for focus and false for pause. Both kinds share one
  // queue, so they keep the order in which they arrived.
  s.notices.push_back(State::Notice{true, focused});
}

void Application::NotifyPause(bool paused) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.noticeLock);
  s.notices.push_back(State::Notice{false, paused});
}

NetworkReachability Application::internetReachability() { return state().reachability; }
void Application::setInternetReachability(NetworkReachability value) { state().reachability = value; }
SystemLanguage Application::systemLanguage() { return state().language; }
void Application::setSystemLanguage(SystemLanguage value) { state().language = value; }

Application::LogEvent& Application::logMessageReceived() { return state().logMessageReceived; }
Application::LogEvent& Application::logMessageReceivedThreaded() {
  return state().logMessageReceivedThreaded;
}

}  // namespace engine
