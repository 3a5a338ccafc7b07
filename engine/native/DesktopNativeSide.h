#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/native/DesktopNativeClass.h"
#include "engine/native/DesktopNativeSettings.h"
#include "engine/native/NativeMessage.h"
#include "engine/native/NativeMessageCallback.h"
#include "engine/native/NativeSide.h"
#include "engine/native/NativeThread.h"

namespace engine {

class NativeObject;

// The built-in native side of a desktop run that emulates an Android device:
// the bridge class (static "getInstance"; "setMessageCallback",
// "getPlugin"), the plug-ins "Device" ("isSupport64", "getAppVer",
// "getChannelId", "restartApp") and "Func" ("getXmlData", "installApk") and
// the profile's scripted plug-ins. Host calls run on the calling thread;
// messages to the host's callback go out from this side's own thread.
//
// Locks: stateLock_ guards the call journal; callbackLock_ guards the
// message callback and is held while the native thread calls it; the
// native thread's task queue has its own lock. No two are ever held at once.
class DesktopNativeSide final : public NativeSide, public std::enable_shared_from_this<DesktopNativeSide> {
 public:
  struct CallRecord {
    std::string target;  // class or plug-in name
    std::string method;
    std::vector<std::string> args;  // NativeValue::ToString of each
  };
  static constexpr std::size_t kJournalSize = 256;

  static std::shared_ptr<DesktopNativeSide> Create(DesktopNativeSettings settings = {});
  // The installed native side when it is a desktop one.
  static std::shared_ptr<DesktopNativeSide> Installed();
  ~DesktopNativeSide() override;

  NativeResult FindClass(std::string_view className) override;
  NativeResult Invoke(const NativeObject& target, const NativeCall& call) override;

  // Test and automation entry: the native thread makes these calls on the
  // message callback, in the order they were asked for.
  void SendMessageToLua(int id, std::optional<std::string> message);
  void CallCScriptFunc(int id, std::optional<std::string> message);
  void ReleaseFunction(int id);
  void Send(NativeMessage message);
  // Waits until every message sent so far has been delivered.
  void Flush();

  bool hasMessageCallback() const;
  const DesktopNativeSettings& settings() const { return settings_; }
  // The last kJournalSize calls that resolved to a method, oldest first.
  std::vector<CallRecord> Calls() const;
  // Calls of `target.method` since creation (not bounded by the journal).
  int CallCount(std::string_view target, std::string_view method) const;

 private:
  explicit DesktopNativeSide(DesktopNativeSettings settings);
  void BuildBridge();
  void BuildDevice();
  void BuildFunc();
  void BuildScripted(const std::string& plugin, const std::map<std::string, DesktopNativeSettings::Method>& methods);
  DesktopNativeClass& AddClass(std::string name, bool isPlugin);
  Ref<NativeObject> Handle(std::size_t index, bool isClass);
  void Record(const DesktopNativeClass& target, const NativeCall& call);
  void Deliver(const NativeMessage& message);

  struct Entry {
    std::unique_ptr<DesktopNativeClass> type;
    bool isPlugin = false;
  };

  const DesktopNativeSettings settings_;
  std::vector<Entry> classes_;  // fixed after construction; key = index + 1

  mutable std::mutex stateLock_;
  std::vector<CallRecord> journal_;  // ring of kJournalSize
  std::size_t journalNext_ = 0;
  std::map<std::string, int, std::less<>> counts_;

  mutable std::mutex callbackLock_;
  Ref<NativeMessageCallback> callback_;

  NativeThread thread_;  // last: stops before the rest goes
};

}  // namespace engine
