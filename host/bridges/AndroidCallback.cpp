/*
 * Passes native-side messages to registered Lua functions through queues that the main thread
 * drains. Each queued message records whether a release for its id was already waiting, which
 * preserves the order of messages and releases although they sit in separate containers. Update
 * takes all queues in one locked swap, then handles immediate messages, keyed messages and finally
 * releases.
 */
#include "host/bridges/AndroidCallback.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/reflect/Value.h"

namespace Corvane {

AndroidCallback::~AndroidCallback() = default;

bool AndroidCallback::ReleasePending(int id) const {
  return std::find(releases_.begin(), releases_.end(), id) != releases_.end();
}

void AndroidCallback::sendMessageToLua(int hashCode, std::optional<std::string_view> message) {
  bool dropped = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The first message wins: while "a" waits for id 7, a later "b" for 7 is dropped. The id is
    // free again once Update has swapped msgDic out.
    if (msgDic.contains(hashCode)) {
      dropped = true;
    } else {
      msgDic.emplace(hashCode, Pending{hashCode, std::string(message.value_or("")), ReleasePending(hashCode)});
    }
  }
  // Logged outside the lock: log listeners may run on this thread.
  if (dropped) engine::Debug::LogWarning("it has one in dict,send message later!!");
}

void AndroidCallback::callCScriptFunc(int hashCode, std::optional<std::string_view> message) {
  const std::string text(message.value_or(""));
  engine::Debug::Log("callCScriptFunc=" + std::to_string(hashCode) + " message = " + text);
  // The main thread delivers at once, ahead of anything queued. lock_ must not be held here,
  // because the Lua function may call back into this object and std::mutex is not recursive.
  if (engine::Debug::IsMainThread()) {
    Deliver(hashCode, text);
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  immediate_.push_back(Pending{hashCode, text, ReleasePending(hashCode)});
}

void AndroidCallback::releaseFunction(int hashCode) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!ReleasePending(hashCode)) releases_.push_back(hashCode);
}

void AndroidCallback::PushFunc(const engine::LuaFunctionRef& func) {
  const int id = func.id();
  {
    // A release still queued belongs to the earlier registration: the new
    // one must survive it.
    std::lock_guard<std::mutex> guard(lock_);
    auto queued = std::find(releases_.begin(), releases_.end(), id);
    if (queued != releases_.end()) {
      releases_.erase(queued);
      // The earlier function's entry goes with its cancelled release; otherwise the emplace below
      // would find the id taken and throw.
      dic.erase(id);
    }
  }
  if (!dic.emplace(id, func).second) {
    throw std::invalid_argument("AndroidCallback.PushFunc: function id " + std::to_string(id) +
                                " is already registered (duplicate key)");
  }
}

std::size_t AndroidCallback::waitingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return msgDic.size() + immediate_.size();
}

void AndroidCallback::Update() {
  std::vector<Pending> immediate;
  std::map<int, Pending> messages;
  std::vector<int> releases;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (immediate_.empty() && msgDic.empty() && releases_.empty()) return;
    // Swapping leaves the members empty, so whatever is queued during delivery waits for the next
    // Update.
    immediate.swap(immediate_);
    messages.swap(msgDic);
    releases.swap(releases_);
  }
  engine::Ref<AndroidCallback> keep(this);  // a Lua function may run JavaInterface.Init and drop us
  auto deliver = [this](const Pending& p) {
    if (p.afterRelease) {
      engine::Debug::LogError("send message to lua error ,function not found!! message:" + p.message);
    } else {
      Deliver(p.id, p.message);
    }
  };
  for (const Pending& p : immediate) deliver(p);
  for (const auto& [id, p] : messages) deliver(p);
  for (int id : releases) {
    auto it = dic.find(id);
    if (it == dic.end()) continue;
    // Taken out of dic before Release, so the map never holds a released reference.
    engine::LuaFunctionRef func = std::move(it->second);
    dic.erase(it);
    func.Release();
  }
}

void AndroidCallback::Deliver(int id, const std::string& message) {
  auto it = dic.find(id);
  if (it == dic.end()) {
    engine::Debug::LogError("send message to lua error ,function not found!! message:" + message);
    return;
  }
  const engine::LuaFunctionRef func = it->second;  // the call may release or replace the entry
  const std::array<engine::Value, 1> args{engine::Value(message)};
  func.PCall(args);
}

}  // namespace Corvane
