#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/LogType.h"

namespace engine {

enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
  LinuxEditor = 16,
  WebGLPlayer = 17,
};

enum class NetworkReachability : int {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

enum class SystemLanguage : int {
  Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5,
  Chinese = 6, Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12,
  Finnish = 13, French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18,
  Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24,
  Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30,
  SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
  Turkish = 37, Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40,
  ChineseTraditional = 41, Unknown = 42,
};

// Facts about the running application. The runner sets paths, identity and
// the (possibly emulated) platform before the first frame.
class Application {
 public:
  // (message, stackTrace, type)
  using LogEvent = Event<const std::string&, const std::string&, LogType>;

  // The real platform of this build unless an emulated one is set.
  static RuntimePlatform platform();
  static void SetEmulatedPlatform(RuntimePlatform platform);
  static void ClearEmulatedPlatform();
  static bool isMobilePlatform();
  static bool isEditor();

  static const std::string& version();
  static void setVersion(std::string value);
  static const std::string& identifier();
  static void setIdentifier(std::string value);
  static const std::string& productName();
  static void setProductName(std::string value);
  static const std::string& companyName();
  static void setCompanyName(std::string value);

  static const std::string& dataPath();
  static void setDataPath(std::string path);
  static const std::string& persistentDataPath();
  static void setPersistentDataPath(std::string path);
  static const std::string& streamingAssetsPath();
  static void setStreamingAssetsPath(std::string path);
  static const std::string& temporaryCachePath();
  static void setTemporaryCachePath(std::string path);

  // Frames per second the runner aims for; -1 is the platform default.
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static bool runInBackground();
  static void setRunInBackground(bool value);

  // True between the first frame and Runtime::Shutdown.
  static bool isPlaying();
  static bool isFocused();
  static bool isPaused();

  // Asks the application to stop: behaviours get OnApplicationQuit at the end
  // of the current frame, then the runner stops (it polls quitRequested).
  static void Quit();
  // Quit with the status the runner's process exits with.
  static void Quit(int exitCode);
  static bool quitRequested();
  // The status of the last Quit(int); 0 unless something asked otherwise.
  static int exitCode();
  // Sets the exit status without asking to stop (a failure seen at shutdown).
  static void setExitCode(int exitCode);

  // Focus and pause changes from the platform; queued and delivered as
  // OnApplicationFocus / OnApplicationPause at the start of the next frame.
  static void NotifyFocus(bool focused);
  static void NotifyPause(bool paused);

  static NetworkReachability internetReachability();
  static void setInternetReachability(NetworkReachability value);
  static SystemLanguage systemLanguage();
  static void setSystemLanguage(SystemLanguage value);

  // Main-thread log notices: synchronous for lines logged on the main
  // thread, delivered at the start of the next frame for other threads.
  static LogEvent& logMessageReceived();
  // Called on whatever thread logs, under no engine lock: handlers must be
  // thread-safe.
  static LogEvent& logMessageReceivedThreaded();

  // Engine-internal state (see ApplicationState.h); not for scripts.
  struct State;
  static State& state();
};

}  // namespace engine
