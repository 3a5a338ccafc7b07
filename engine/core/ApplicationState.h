/*
 * Holds the values behind the Application accessors, with the defaults that apply until something
 * sets them, plus the log events and the queue of focus and pause notices.
 */
#pragma once

// Internal to engine/core: the state behind Application, shared with Runtime.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"

namespace engine {

struct Application::State {
  // Empty means no emulation, and platform() then answers for the build itself.
  std::optional<RuntimePlatform> emulatedPlatform;
  std::string version = "1.0";
  std::string identifier = "com.corvane.game";
  std::string productName = "Corvane";
  std::string companyName = "Corvane";
  std::string dataPath;
  std::string persistentDataPath;
  std::string streamingAssetsPath;
  std::string temporaryCachePath;
  int targetFrameRate = -1;
  bool runInBackground = false;
  bool playing = false;
  bool focused = true;
  bool paused = false;
  bool quitRequested = false;
  int exitCode = 0;
  bool quitDelivered = false;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  SystemLanguage language = SystemLanguage::English;

  struct Notice {
    bool isFocus;  // else pause
    bool value;
  };
  // Held while NotifyFocus and NotifyPause append to `notices`; the plain fields above are
  // accessed without it.
  std::mutex noticeLock;
  std::vector<Notice> notices;
  std::vector<Notice> delivering;  // swapped with `notices` each frame; keeps capacity

  LogEvent logMessageReceived;
  LogEvent logMessageReceivedThreaded;
};

}  // namespace engine
