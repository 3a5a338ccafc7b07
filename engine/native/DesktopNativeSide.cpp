/*
 * Answers an emulated device's native calls from a settings object instead of a platform runtime.
 * The constructor builds a table of classes, the bridge first, whose methods are lambdas that read
 * those settings; no class is added afterwards, so calls read the table without a lock. A handle
 * carries a table position: Invoke turns it back into a class, looks up the method, journals the
 * call and runs the lambda on the caller's thread. Messages travel the other way: Send queues
 * them, and Deliver passes them to the registered callback on the native thread.
 */
#include "engine/native/DesktopNativeSide.h"

#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativeObject.h"

namespace engine {
namespace {

constexpr const char* kLog = "DesktopNative: ";
using Scalar = DesktopNativeSettings::Scalar;

const char* ScalarKindName(Scalar::Kind kind) {
  switch (kind) {
    case Scalar::Kind::Null: return "null";
    case Scalar::Kind::Bool: return "a bool";
    case Scalar::Kind::Integer: return "an integer";
    case Scalar::Kind::Number: return "a number";
    case Scalar::Kind::String: return "a string";
  }
  return "?";
}

// A profile value as the result kind the caller asked for; false when the
// value cannot be read as that kind.
bool Convert(const Scalar& value, NativeType type, NativeValue& out) {
  // Bools and strings need an exact match, while an integer may widen. The integer 300 answers as
  // Int, Long, Float or Double but is refused as Byte; the number 2.0 is refused as Int although
  // it is whole.
  switch (value.kind) {
    case Scalar::Kind::Null:
      // Only strings and objects can be null, so a profile null requested as Int or Bool is
      // refused rather than read as zero or false.
      if (type != NativeType::String && type != NativeType::Object) return false;
      out = NativeValue();
      return true;
    case Scalar::Kind::Bool:
      if (type != NativeType::Bool) return false;
      out = NativeValue::Bool(value.boolean);
      return true;
    case Scalar::Kind::Integer: {
      const std::int64_t n = value.integer;
      switch (type) {
        case NativeType::Byte:
          if (n < 0 || n > 255) return false;
          out = NativeValue::Byte(static_cast<std::uint8_t>(n));
          return true;
        case NativeType::Int:
          // The range is checked before the narrowing cast, which would change the value:
          // 2147483648 is refused as Int but answers as Long.
          if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
            return false;
          }
          out = NativeValue::Int(static_cast<std::int32_t>(n));
          return true;
        case NativeType::Long: out = NativeValue::Long(n); return true;
        case NativeType::Float: out = NativeValue::Float(static_cast<float>(n)); return true;
        case NativeType::Double: out = NativeValue::Double(static_cast<double>(n)); return true;
        default: return false;
      }
    }
    case Scalar::Kind::Number:
      if (type == NativeType::Float) {
        out = NativeValue::Float(static_cast<float>(value.number));
      } else if (type == NativeType::Double) {
        out = NativeValue::Double(value.number);
      } else {
        return false;
      }
      return true;
    case Scalar::Kind::String:
      if (type != NativeType::String) return false;
      out = NativeValue::String(value.text);
      return true;
  }
  return false;
}

NativeResult Text(std::string text) { return NativeResult::Success(NativeValue::String(std::move(text))); }

}  // namespace

std::shared_ptr<DesktopNativeSide> DesktopNativeSide::Create(DesktopNativeSettings settings) {
  // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
  // object because Handle relies on weak_from_this.
  return std::shared_ptr<DesktopNativeSide>(new DesktopNativeSide(std::move(settings)));
}

std::shared_ptr<DesktopNativeSide> DesktopNativeSide::Installed() {
  // Null both when nothing is installed and when the installed side is of another type.
  return std::dynamic_pointer_cast<DesktopNativeSide>(NativeBridge::Installed());
}

DesktopNativeSide::DesktopNativeSide(DesktopNativeSettings settings) : settings_(std::move(settings)) {
  // Reserves the full ring up front, so Record does not reallocate the journal while holding
  // stateLock_.
  journal_.reserve(kJournalSize);
  // The bridge must come first because getInstance refers to it as index 0. Scripted plug-ins come
  // last so that BuildScripted finds "Device" and "Func" in the table and extends them.
  BuildBridge();
  BuildDevice();
  BuildFunc();
  for (const auto& [plugin, methods] : settings_.plugins) BuildScripted(plugin, methods);
}

// Messages still queued are discarded here; a caller that needs them delivered calls Flush first.
DesktopNativeSide::~DesktopNativeSide() { thread_.Stop(); }

DesktopNativeClass& DesktopNativeSide::AddClass(std::string name, bool isPlugin) {
  // Each class has its own heap allocation, so the returned reference stays valid when later
  // additions make the vector grow.
  classes_.push_back(Entry{std::make_unique<DesktopNativeClass>(std::move(name)), isPlugin});
  return *classes_.back().type;
}

Ref<NativeObject> DesktopNativeSide::Handle(std::size_t index, bool isClass) {
  // The key is the index plus one, which keeps 0 invalid: the bridge is 1, "Device" 2 and "Func"
  // 3. The weak pointer stops a handle from prolonging the side's life. It would be empty inside
  // the constructor, so handles are made only when a call asks for one.
  return MakeRef<NativeObject>(weak_from_this(), classes_[index].type->name(), index + 1, isClass);
}

void DesktopNativeSide::BuildBridge() {
  DesktopNativeClass& bridge = AddClass(settings_.bridgeClass, false);
  bridge.Add({"getInstance", true, {}, NativeType::Object, false, [this](auto, auto) {
                return NativeResult::Success(NativeValue::Object(Handle(0, false)));
              }});
  bridge.Add({"setMessageCallback", false, {NativeType::Object}, NativeType::Void, false,
              [this](std::span<const NativeValue> args, NativeType) {
                Ref<NativeMessageCallback> next;
                // Null is accepted and clears the callback. An object of the wrong type fails
                // before the lock is taken, leaving the current callback in place.
                if (!args[0].isNull()) {
                  auto* callback = args[0].AsObject()->As<NativeMessageCallback>();
                  if (callback == nullptr) {
                    return NativeResult::Failure("setMessageCallback: " + args[0].ToString() +
                                                 " does not implement the message-callback interface");
                  }
                  next = callback;
                }
                {
                  // Deliver holds this lock throughout a callback call, so the swap waits for a
                  // running one to end; afterwards the old callback receives nothing more.
                  std::lock_guard lock(callbackLock_);
                  callback_.Swap(next);
                }
                return NativeResult::Success();  // the old callback goes here, on the caller's thread
              }});
  bridge.Add({"getPlugin", false, {NativeType::String}, NativeType::Object, false,
              [this](std::span<const NativeValue> args, NativeType) {
                const std::string& name = args[0].AsString();
                for (std::size_t i = 0; i < classes_.size(); ++i) {
                  // Only plug-ins match here, so the bridge class cannot be fetched this way.
                  // FindClass applies the opposite filter.
                  if (classes_[i].isPlugin && classes_[i].type->name() == name) {
                    return NativeResult::Success(NativeValue::Object(Handle(i, false)));
                  }
                }
                Debug::LogWarning(std::string(kLog) + "getPlugin: no plug-in \"" + name + "\"");
                // An unknown plug-in is a success holding null, not a failure, so callers must
                // check the value and not just ok.
                return NativeResult::Success();
              }});
}

void DesktopNativeSide::BuildDevice() {
  DesktopNativeClass& device = AddClass("Device", true);
  // The answer is the text "true" or "false"; the declared result kind is String, not Bool.
  device.Add({"isSupport64", false, {}, NativeType::String, false,
              [this](auto, auto) { return Text(settings_.isSupport64 ? "true" : "false"); }});
  device.Add({"getAppVer", false, {}, NativeType::String, false,
              [this](auto, auto) { return Text(settings_.appVersion.value_or(Application::version())); }});
  device.Add({"getChannelId", false, {}, NativeType::String, false,
              [this](auto, auto) { return Text(settings_.channelId); }});
  device.Add({"restartApp", false, {}, NativeType::Void, false, [this](auto, auto) {
                if (settings_.restartApp == DesktopNativeSettings::Restart::Quit) {
                  Debug::Log(std::string(kLog) + "restartApp: the application quits");
                  Application::Quit();
                } else {
                  Debug::Log(std::string(kLog) + "restartApp: ignored");
                }
                return NativeResult::Success();
              }});
}

void DesktopNativeSide::BuildFunc() {
  DesktopNativeClass& func = AddClass("Func", true);
  func.Add({"getXmlData", false, {NativeType::String}, NativeType::String, false,
            [this](std::span<const NativeValue> args, NativeType) {
              const auto found = settings_.xmlData.find(args[0].AsString());
              // An absent key and a key mapped to nullopt end the same way, as a success holding
              // null.
              if (found == settings_.xmlData.end() || !found->second) return NativeResult::Success();
              return Text(*found->second);
            }});
  func.Add({"installApk", false, {NativeType::String}, NativeType::Void, false,
            [](std::span<const NativeValue> args, NativeType) {
              const std::string& path = args[0].AsString();
              std::error_code ec;
              // The error_code overload makes a failed file lookup return false instead of
              // throwing. Both branches only log: nothing gets installed, and the caller sees
              // success even for a bad path.
              if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
                Debug::LogWarning(std::string(kLog) + "installApk: no package file at \"" + path + "\"");
              } else {
                Debug::Log(std::string(kLog) + "installApk: the installer opens \"" + path + "\"");
              }
              return NativeResult::Success();
            }});
}

void DesktopNativeSide::BuildScripted(const std::string& plugin,
                                      const std::map<std::string, DesktopNativeSettings::Method>& methods) {
  DesktopNativeClass* target = nullptr;
  for (Entry& entry : classes_) {
    if (entry.isPlugin && entry.type->name() == plugin) target = entry.type.get();
  }
  // A built-in plug-in gets the scripted methods beside its own.
  if (target == nullptr) target = &AddClass(plugin, true);
  for (const auto& [name, method] : methods) {
    const std::string where = plugin + "." + name;
    // The profile declares no signature, so the handler itself inspects the requested result kind
    // and the arguments.
    target->Add({name, false, {}, NativeType::Void, true,
                 [this, where, method](std::span<const NativeValue> args, NativeType type) {
                   NativeValue value;
                   // A Void call ignores the profile's result and needs none. Both failures below
                   // return before the replies are sent, so a refused call produces no messages.
                   if (type != NativeType::Void) {
                     if (!method.result) {
                       return NativeResult::Failure("no native method " + where + " returning " +
                                                    NativeTypeName(type) + " (the profile gives it no result)");
                     }
                     if (!Convert(*method.result, type, value)) {
                       return NativeResult::Failure(where + ": the profile's result, " +
                                                    ScalarKindName(method.result->kind) + ", cannot answer as " +
                                                    NativeTypeName(type));
                     }
                   }
                   // Replies go to the function id a call with a callback passes first.
                   const int id = !args.empty() && args[0].type() == NativeType::Int ? args[0].AsInt() : -1;
                   // A call with arguments (7, "x") gives each reply the id 7; without a leading
                   // Int the id is -1. Each reply is copied because the captured script must serve
                   // later calls too. Sending precedes the return, so a reply may arrive before
                   // the caller has its result.
                   for (NativeMessage reply : method.replies) {
                     reply.id = id;
                     Send(std::move(reply));
                   }
                   return NativeResult::Success(std::move(value));
                 }});
  }
}

NativeResult DesktopNativeSide::FindClass(std::string_view className) {
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    if (!classes_[i].isPlugin && classes_[i].type->name() == className) {
      return NativeResult::Success(NativeValue::Object(Handle(i, true)));
    }
  }
  return NativeResult::Failure("native class not found: \"" + std::string(className) + "\"");
}

NativeResult DesktopNativeSide::Invoke(const NativeObject& target, const NativeCall& call) {
  const std::uint64_t key = target.key();
  // Keys start at 1, so 0 and anything beyond the table are rejected before the subtraction below
  // can index out of range.
  if (key == 0 || key > classes_.size()) {
    return NativeResult::Failure("native object \"" + target.className() + "\" is unknown to this native side");
  }
  const DesktopNativeClass& type = *classes_[key - 1].type;
  std::string error;
  const DesktopNativeClass::Method* method = type.Find(call, error);
  if (method == nullptr) return NativeResult::Failure(std::move(error));
  // Recorded after the lookup and before the handler: unresolved calls leave no trace, while calls
  // whose handler fails are still counted.
  Record(type, call);
  // Handlers run with no lock held: they may send messages or quit.
  return method->handler(call.args, call.result);
}

void DesktopNativeSide::Record(const DesktopNativeClass& target, const NativeCall& call) {
  // The strings are built before stateLock_ is taken, which keeps the locked section short. The
  // arguments are stored as text, so the journal keeps no native objects alive.
  CallRecord record{target.name(), std::string(call.method), {}};
  record.args.reserve(call.args.size());
  for (const NativeValue& arg : call.args) record.args.push_back(arg.ToString());
  const std::string key = record.target + "." + record.method;
  std::lock_guard lock(stateLock_);
  ++counts_[key];
  if (journal_.size() < kJournalSize) {
    journal_.push_back(std::move(record));
  } else {
    journal_[journalNext_] = std::move(record);
  }
  // Advances while the ring fills as well, so the 256th call wraps it to 0, the oldest slot. Call
  // 257 overwrites slot 0 and leaves the index at 1, the new oldest.
  journalNext_ = (journalNext_ + 1) % kJournalSize;
}

std::vector<DesktopNativeSide::CallRecord> DesktopNativeSide::Calls() const {
  std::lock_guard lock(stateLock_);
  // Until the ring is full its storage order is already oldest first. Once full, reading starts at
  // journalNext_, the slot to be overwritten next.
  if (journal_.size() < kJournalSize) return journal_;
  std::vector<CallRecord> ordered;
  ordered.reserve(kJournalSize);
  for (std::size_t i = 0; i < kJournalSize; ++i) ordered.push_back(journal_[(journalNext_ + i) % kJournalSize]);
  return ordered;
}

int DesktopNativeSide::CallCount(std::string_view target, std::string_view method) const {
  // The key must be joined exactly as in Record, for example "Device.getAppVer". A method never
  // called gives 0.
  const std::string key = std::string(target) + "." + std::string(method);
  std::lock_guard lock(stateLock_);
  const auto found = counts_.find(key);
  return found == counts_.end() ? 0 : found->second;
}

bool DesktopNativeSide::hasMessageCallback() const {
  std::lock_guard lock(callbackLock_);
  return static_cast<bool>(callback_);
}

void DesktopNativeSide::SendMessageToLua(int id, std::optional<std::string> message) {
  Send({NativeMessageKind::SendMessageToLua, id, std::move(message)});
}

void DesktopNativeSide::CallCScriptFunc(int id, std::optional<std::string> message) {
  Send({NativeMessageKind::CallCScriptFunc, id, std::move(message)});
}

void DesktopNativeSide::ReleaseFunction(int id) { Send({NativeMessageKind::ReleaseFunction, id, std::nullopt}); }

void DesktopNativeSide::Send(NativeMessage message) {
  // `this` outlives every task: the destructor stops the thread first.
  thread_.Post([this, message = std::move(message)] { Deliver(message); });
}

// Returns at once when called from inside a message callback, because that already runs on the
// native thread.
void DesktopNativeSide::Flush() { thread_.Flush(); }

void DesktopNativeSide::Deliver(const NativeMessage& message) {
  bool delivered = false;
  {
    // Held during the callback call so that setMessageCallback cannot release the object in use.
    std::lock_guard lock(callbackLock_);
    if (callback_) {
      delivered = true;
      // The view points into the queued message, which ends with this task; a callback that keeps
      // the text must copy it.
      const std::optional<std::string_view> text =
          message.message ? std::optional<std::string_view>(*message.message) : std::nullopt;
      switch (message.kind) {
        case NativeMessageKind::SendMessageToLua: callback_->sendMessageToLua(message.id, text); break;
        case NativeMessageKind::CallCScriptFunc: callback_->callCScriptFunc(message.id, text); break;
        case NativeMessageKind::ReleaseFunction: callback_->releaseFunction(message.id); break;
      }
    }
  }
  // Logged after the lock is released. A message without a callback is lost, not kept for one set
  // later.
  if (!delivered) {
    Debug::LogWarning(std::string(kLog) + "no message callback set; dropped " +
                      NativeMessageKindName(message.kind) + "(" + std::to_string(message.id) + ")");
  }
}

}  // namespace engine
