#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/LuaFunctionRef.h"
#include "engine/native/NativeMessageCallback.h"

namespace Corvane {

// The object the Android native side calls back through. Lua functions
// handed to CallWithBack are registered here by function id; the native
// side reports with "sendMessageToLua" / "callCScriptFunc" and ends a
// registration with "releaseFunction".
//
// Threads: the three native entry points run on the native side's thread.
// They only queue, under lock_ (msgDic, the immediate deliveries and the
// releases). dic and every Lua call belong to the main thread: Update swaps
// the queues out under the lock and delivers with the lock released, so the
// native thread never waits for Lua and Lua never runs off the main thread.
// A release is applied on the main thread after the messages sent before
// it were delivered; a message sent after it finds no function.
class AndroidCallback final : public engine::NativeMessageCallback {
  ENGINE_OBJECT(AndroidCallback, engine::NativeMessageCallback)

 public:
  AndroidCallback() = default;
  ~AndroidCallback() override;

  void sendMessageToLua(int hashCode, std::optional<std::string_view> message) override;
  void callCScriptFunc(int hashCode, std::optional<std::string_view> message) override;
  void releaseFunction(int hashCode) override;

  // Registers `func` under its id (main thread). An id already registered
  // fails with std::invalid_argument (duplicate key).
  void PushFunc(const engine::LuaFunctionRef& func);
  // Delivers what the native side queued since the last frame (main thread).
  void Update();

  // Main-thread views for tests and the binding.
  bool HasFunction(int id) const { return dic.contains(id); }
  std::size_t functionCount() const { return dic.size(); }
  std::size_t waitingCount() const;

  // Registered Lua functions by function id (main thread only).
  std::map<int, engine::LuaFunctionRef> dic;

 private:
  // A message waiting for delivery. afterRelease: the native side released
  // the id before sending it, so it must not reach the function.
  struct Pending {
    int id = 0;
    std::string message;
    bool afterRelease = false;
  };

  void Deliver(int id, const std::string& message);
  bool ReleasePending(int id) const;  // lock_ held

  mutable std::mutex lock_;
  std::map<int, Pending> msgDic;       // at most one per id, delivered in id order
  std::vector<Pending> immediate_;     // "callCScriptFunc" from another thread, in arrival order
  std::vector<int> releases_;          // "releaseFunction" ids, applied after delivery
};

}  // namespace Corvane
