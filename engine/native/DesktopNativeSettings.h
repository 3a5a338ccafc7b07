#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/NativeMessage.h"

namespace engine {

// How the desktop native side answers: the "native" object of a device
// profile (docs/engine-native.md lists the keys). Plain data so the profile
// reader fills it without linking the native side.
struct DesktopNativeSettings {
  // A value written in the profile, the result of a scripted method.
  struct Scalar {
    enum class Kind { Null, Bool, Integer, Number, String };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    double number = 0.0;
    std::string text;
  };
  // A plug-in method the profile scripts: what it returns at once and what
  // the native thread sends afterwards, with the call's first argument (the
  // function id of a call with a callback) as the id.
  struct Method {
    std::optional<Scalar> result;
    std::vector<NativeMessage> replies;
  };
  struct AdAnswer {
    bool success = true;
    std::string message;
  };
  enum class Restart { Quit, Ignore };

  // The class whose static "getInstance" gives the bridge singleton.
  std::string bridgeClass = "com.corvane.bridge.NativeBridge";
  // "Device" plug-in.
  bool isSupport64 = true;
  std::optional<std::string> appVersion;  // getAppVer; unset: Application::version()
  std::string channelId = "default";      // getChannelId
  Restart restartApp = Restart::Quit;
  // "Func" plug-in: getXmlData keys; a key mapped to nullopt answers null,
  // a key that is absent too.
  std::map<std::string, std::optional<std::string>> xmlData;
  // Further plug-ins by name, their methods by name.
  std::map<std::string, std::map<std::string, Method>> plugins;
  // Ad mediation stand-in: the answer of each request that carries a
  // callback; by command, else the default.
  AdAnswer adAnswer;
  std::map<std::string, AdAnswer> adAnswers;
  // Crash-reporting stand-in: report files kept; older ones are deleted.
  int maxCrashReports = 64;
};

}  // namespace engine
