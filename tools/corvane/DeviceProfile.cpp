/*
 * Reads a JSON description of a device and makes the engine behave as if it ran there. Load parses
 * the file, checks the plain fields and hands the "native" object to a NativeReader, which turns
 * it into typed settings and reports problems by key path. Apply is a separate, later step that
 * pushes platform, screen, dpi and language into the engine's global state, skipping what the
 * profile did not give. Load fills members as it goes, so Apply should follow only a Load that
 * answered true.
 */
#include "tools/corvane/DeviceProfile.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>
#include <sstream>
#include <utility>

#include "engine/core/JsonReader.h"
#include "engine/core/Screen.h"
#include "tools/corvane/JsonFields.h"

namespace corvane {
namespace {

// Pairs the spelling used in a profile with the engine value. Load compares names exactly, so
// "english" does not match "English".
struct LanguageName {
  const char* name;
  engine::SystemLanguage value;
};

constexpr LanguageName kLanguages[] = {
    {"English", engine::SystemLanguage::English},
    {"Chinese", engine::SystemLanguage::Chinese},
    {"ChineseSimplified", engine::SystemLanguage::ChineseSimplified},
    {"ChineseTraditional", engine::SystemLanguage::ChineseTraditional},
    {"Japanese", engine::SystemLanguage::Japanese},
    {"Korean", engine::SystemLanguage::Korean},
    {"French", engine::SystemLanguage::French},
    {"German", engine::SystemLanguage::German},
    {"Spanish", engine::SystemLanguage::Spanish},
    {"Russian", engine::SystemLanguage::Russian},
    {"Unknown", engine::SystemLanguage::Unknown},
};

using NativeSettings = engine::DesktopNativeSettings;

// Readers of the "native" object. Each keeps the first problem in `error`,
// worded like JsonFields: document, dotted key path, what was expected.
class NativeReader {
 public:
  // The error string is held by reference and must outlive the reader. It has to be empty when
  // Read starts, since Read takes text in it as a failure and Fail does not replace it.
  NativeReader(std::string document, std::string& error) : document_(std::move(document)), error_(error) {}

  // Walks the object section by section, writing into out on the way, so after a false answer out
  // may be partly filled. The caller must already know that native is an object.
  bool Read(const nlohmann::json& native, NativeSettings& out) {
    if (!Known(native, "native", {"isSupport64", "getAppVer", "getChannelId", "getXmlData", "restartApp",
                                  "bridgeClass", "plugins", "ads", "crashReports"})) {
      return false;
    }
    if (!Bool(native, "isSupport64", "native", out.isSupport64)) return false;
    // An absent key leaves appVersion untouched, while an empty string in the profile still counts
    // as a given version.
    if (native.contains("getAppVer")) {
      std::string version;
      if (!String(native, "getAppVer", "native", version)) return false;
      out.appVersion = version;
    }
    // The starting value decides the absent case: without "restartApp" the string stays "quit" and
    // becomes Restart::Quit below.
    std::string restart = "quit";
    if (!String(native, "getChannelId", "native", out.channelId) ||
        !String(native, "bridgeClass", "native", out.bridgeClass) ||
        !String(native, "restartApp", "native", restart)) {
      return false;
    }
    if (restart != "quit" && restart != "ignore") {
      return Fail("native.restartApp", "\"quit\" or \"ignore\", got \"" + restart + "\"");
    }
    out.restartApp = restart == "quit" ? NativeSettings::Restart::Quit : NativeSettings::Restart::Ignore;
    if (const auto* xml = Object(native, "getXmlData", "native.getXmlData")) {
      for (const auto& [key, value] : xml->items()) {
        // Indexing creates the entry before the value is read, so a key given as null stays in the
        // map with an empty optional and can be told apart from a key that was not listed.
        if (!NullableString(value, "native.getXmlData." + key, out.xmlData[key])) return false;
      }
    }
    if (const auto* plugins = Object(native, "plugins", "native.plugins")) {
      for (const auto& [plugin, methods] : plugins->items()) {
        // A plugin with an empty methods object still gets its entry here, with no methods in it.
        if (!Plugin(methods, "native.plugins." + plugin, out.plugins[plugin])) return false;
      }
    }
    // The answer at this level and the ones under "commands" are kept apart. A command entry does
    // not inherit from the level above: with "success" set on "ads" but left out for one command,
    // that command keeps the default of its own AdAnswer.
    if (const auto* ads = Object(native, "ads", "native.ads")) {
      if (!Known(*ads, "native.ads", {"success", "message", "commands"}) ||
          !AdAnswer(*ads, "native.ads", out.adAnswer)) {
        return false;
      }
      if (const auto* commands = Object(*ads, "commands", "native.ads.commands")) {
        for (const auto& [command, answer] : commands->items()) {
          const std::string path = "native.ads.commands." + command;
          if (!answer.is_object()) return Fail(path, "an object", &answer);
          if (!Known(answer, path, {"success", "message"}) || !AdAnswer(answer, path, out.adAnswers[command])) {
            return false;
          }
        }
      }
    }
    if (const auto* crash = Object(native, "crashReports", "native.crashReports")) {
      if (!Known(*crash, "native.crashReports", {"keep"})) return false;
      if (!Int(*crash, "keep", "native.crashReports", out.maxCrashReports)) return false;
      // The test looks at the stored number, so 1 passes and 0 is refused. It also runs when
      // "keep" is absent, and then covers the value out already held.
      if (out.maxCrashReports < 1) return Fail("native.crashReports.keep", "at least 1");
    }
    // Object answers null both for an absent key and for a wrong type, and the sections above
    // simply skip on null. This last look at the error turns the second case, such as "plugins":
    // 5, into a failure.
    return error_.empty();
  }

 private:
  // Answers false in every case so that callers can return it directly. With got set, the JSON
  // type is added, as in "native.ads: expected an object, got array" after the document name.
  bool Fail(const std::string& path, const std::string& expected, const nlohmann::json* got = nullptr) {
    if (!error_.empty()) return false;  // the first problem is the one reported
    error_ = document_ + ": " + path + ": expected " + expected;
    if (got != nullptr) error_ += std::string(", got ") + got->type_name();
    return false;
  }

  // Refuses keys outside the list, so a misspelling is reported instead of being silently ignored:
  // "sucess" under "native.ads" gives "native.ads.sucess: unknown key". Callers make sure the
  // value is an object first.
  bool Known(const nlohmann::json& object, const std::string& path, std::initializer_list<const char*> keys) {
    for (const auto& item : object.items()) {
      if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; })) {
        error_ = document_ + ": " + path + "." + item.key() + ": unknown key";
        return false;
      }
    }
    return true;
  }

  // The object under `key`, null when absent or (with the error set) not an object.
  const nlohmann::json* Object(const nlohmann::json& parent, const char* key, const std::string& path) {
    // The pointer handed back refers into parent and is good only while parent lives unchanged.
    const auto found = parent.find(key);
    if (found == parent.end()) return nullptr;
    if (!found->is_object()) {
      Fail(path, "an object", &*found);
      return nullptr;
    }
    return &*found;
  }

  // Null is a value of its own here and empties the optional, while "" is stored as an empty
  // string.
  bool NullableString(const nlohmann::json& value, const std::string& path, std::optional<std::string>& out) {
    if (value.is_null()) {
      out.reset();
    } else if (value.is_string()) {
      out = value.get<std::string>();
    } else {
      return Fail(path, "a string or null", &value);
    }
    return true;
  }

  // Stores one plain JSON value and records in kind which member holds it. Lists and objects are
  // refused.
  bool Scalar(const nlohmann::json& value, const std::string& path, NativeSettings::Scalar& out) {
    using Kind = NativeSettings::Scalar::Kind;
    if (value.is_null()) {
      out.kind = Kind::Null;
    } else if (value.is_boolean()) {
      out.kind = Kind::Bool;
      out.boolean = value.get<bool>();
    } else if (value.is_number_integer()) {
      out.kind = Kind::Integer;
      out.integer = value.get<std::int64_t>();
    } else if (value.is_number()) {
      out.kind = Kind::Number;
      out.number = value.get<double>();
    } else if (value.is_string()) {
      out.kind = Kind::String;
      out.text = value.get<std::string>();
    } else {
      return Fail(path, "a string, number, bool or null", &value);
    }
    return true;
  }

  // Reads the methods of one plugin into out by name. A method given as {} is still entered, with
  // neither a result nor replies read for it.
  bool Plugin(const nlohmann::json& methods, const std::string& path,
              std::map<std::string, NativeSettings::Method>& out) {
    if (!methods.is_object()) return Fail(path, "an object of methods", &methods);
    for (const auto& [name, entry] : methods.items()) {
      const std::string where = path + "." + name;
      if (!entry.is_object()) return Fail(where, "an object", &entry);
      if (!Known(entry, where, {"result", "replies"})) return false;
      NativeSettings::Method& method = out[name];
      if (entry.contains("result")) {
        // The optional is filled before the value is read, so "result": null ends as a present
        // result of kind Null, unlike a method with no "result" at all.
        method.result.emplace();
        if (!Scalar(entry["result"], where + ".result", *method.result)) return false;
      }
      if (entry.contains("replies") && !Replies(entry["replies"], where + ".replies", method.replies)) return false;
    }
    return true;
  }

  // Appends the replies in list order, and problems name the zero-based position, so the second
  // entry is reported as "replies[1]".
  bool Replies(const nlohmann::json& list, const std::string& path, std::vector<engine::NativeMessage>& out) {
    if (!list.is_array()) return Fail(path, "a list of replies", &list);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const nlohmann::json& reply = list[i];
      const std::string where = path + "[" + std::to_string(i) + "]";
      if (!reply.is_object()) return Fail(where, "an object", &reply);
      if (!Known(reply, where, {"call", "message"})) return false;
      engine::NativeMessage message;
      const auto call = reply.find("call");
      // "call" is required and has no default, so an absent key and a value that is not a string
      // get the same message.
      if (call == reply.end() || !call->is_string()) {
        return Fail(where + ".call", "\"sendMessageToLua\", \"callCScriptFunc\" or \"releaseFunction\"");
      }
      const std::string kind = call->get<std::string>();
      if (kind == "sendMessageToLua") {
        message.kind = engine::NativeMessageKind::SendMessageToLua;
      } else if (kind == "callCScriptFunc") {
        message.kind = engine::NativeMessageKind::CallCScriptFunc;
      } else if (kind == "releaseFunction") {
        message.kind = engine::NativeMessageKind::ReleaseFunction;
      } else {
        return Fail(where + ".call",
                    "\"sendMessageToLua\", \"callCScriptFunc\" or \"releaseFunction\", got \"" + kind + "\"");
      }
      if (reply.contains("message") && !NullableString(reply["message"], where + ".message", message.message)) {
        return false;
      }
      // Reached only once the whole entry has been checked, so the list never receives a half-read
      // reply.
      out.push_back(std::move(message));
    }
    return true;
  }

  // Both keys are optional, and a bad "success" stops the reading before "message" is looked at.
  bool AdAnswer(const nlohmann::json& object, const std::string& path, NativeSettings::AdAnswer& out) {
    return Bool(object, "success", path, out.success) && String(object, "message", path, out.message);
  }

  // Optional typed keys: absent leaves `out` as it is.
  bool Bool(const nlohmann::json& object, const char* key, const std::string& path, bool& out) {
    const auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_boolean()) return Fail(path + "." + key, "true or false", &*found);
    out = found->get<bool>();
    return true;
  }
  bool String(const nlohmann::json& object, const char* key, const std::string& path, std::string& out) {
    const auto found = object.find(key);
    if (found == object.end()) return true;
    if (!found->is_string()) return Fail(path + "." + key, "a string", &*found);
    out = found->get<std::string>();
    return true;
  }
  bool Int(const nlohmann::json& object, const char* key, const std::string& path, int& out) {
    const auto found = object.find(key);
    if (found == object.end()) return true;
    // The test goes by JSON type and not by value, so 3 is accepted while 3.0 is refused.
    if (!found->is_number_integer()) return Fail(path + "." + key, "an integer", &*found);
    out = found->get<int>();
    return true;
  }

  std::string document_;
  std::string& error_;
};

}  // namespace

// Matches lower-case names exactly and leaves out untouched when it answers false, so the caller
// can word the error itself.
bool ParsePlatformName(const std::string& name, engine::RuntimePlatform& out) {
  if (name == "android") {
    out = engine::RuntimePlatform::Android;
  } else if (name == "ios") {
    out = engine::RuntimePlatform::IPhonePlayer;
  } else if (name == "desktop") {
    out = engine::RuntimePlatform::LinuxPlayer;
  } else {
    return false;
  }
  return true;
}

// Plain fields come first and must all be good before the values are interpreted, and the native
// object is read last. The document name built here opens the later messages, so a problem can be
// traced to its profile.
bool DeviceProfile::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "device profile \"" + path + "\": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string document = "device profile \"" + path + "\"";
  nlohmann::json doc;
  std::string problem;
  if (engine::JsonReader::Parse(text.str(), doc, problem) == engine::JsonReader::Result::TooDeep) {
    error = document + ": " + problem;
    return false;
  }
  JsonFields fields(document, doc, error);
  if (!fields.IsObject()) return false;
  fields.Known({"name", "platform", "screenWidth", "screenHeight", "dpi", "language", "native"});
  fields.String("name", name_, false);
  std::string platform;
  fields.String("platform", platform, false);
  fields.Int("screenWidth", screenWidth_, false);
  fields.Int("screenHeight", screenHeight_, false);
  // Read as a whole number and then widened to float; 0 stands for a dpi that Apply leaves alone.
  int dpi = 0;
  fields.Int("dpi", dpi, false);
  dpi_ = static_cast<float>(dpi);
  std::string language;
  fields.String("language", language, false);
  if (!fields.ok()) return false;

  // An empty name counts as not given, so hasPlatform_ stays unset and Apply keeps the engine's
  // own platform.
  if (!platform.empty()) {
    if (!ParsePlatformName(platform, platform_)) {
      error = document + ": platform: expected \"android\", \"ios\" or \"desktop\", got \"" + platform + "\"";
      return false;
    }
    hasPlatform_ = true;
  }
  // Zero is allowed because Apply treats it as not set; only values below it are refused.
  if (screenWidth_ < 0 || screenHeight_ < 0 || dpi_ < 0) {
    error = document + ": screen size and dpi must not be negative";
    return false;
  }
  if (!language.empty()) {
    for (const LanguageName& entry : kLanguages) {
      if (language == entry.name) {
        language_ = entry.value;
        hasLanguage_ = true;
      }
    }
    // After the loop an unset flag means that no table entry matched. "Unknown" is itself an
    // entry, so naming it is valid and is applied like the others.
    if (!hasLanguage_) {
      error = document + ": language: unknown language \"" + language + "\"";
      return false;
    }
  }
  // The key's presence decides, so "native": null is refused with its type named instead of
  // passing as absent.
  if (doc.contains("native")) {
    if (!doc["native"].is_object()) {
      error = document + ": native: expected an object, got " + std::string(doc["native"].type_name());
      return false;
    }
    native_ = doc["native"];
    NativeReader reader(document, error);
    if (!reader.Read(native_, nativeSettings_)) return false;
  }
  return true;
}

// Changes global engine state, each part only when the profile gave it. The resolution needs both
// sides: a width of 1080 with a height of 0 changes nothing. The native settings are not pushed
// from here.
void DeviceProfile::Apply() const {
  if (hasPlatform_) engine::Application::SetEmulatedPlatform(platform_);
  if (screenWidth_ > 0 && screenHeight_ > 0) engine::Screen::SetResolution(screenWidth_, screenHeight_);
  if (dpi_ > 0) engine::Screen::setDpi(dpi_);
  if (hasLanguage_) engine::Application::setSystemLanguage(language_);
}

}  // namespace corvane
