/*
 * Gives tests a message callback whose three entry points all lead to Add, which stores the call
 * under a lock. The lock is needed because messages come in on the native thread while a test may
 * read from its own.
 */
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/native/NativeMessageCallback.h"

namespace engine::test {

// A message callback that records every call with the thread it came on.
class RecordingCallback final : public NativeMessageCallback {
  ENGINE_OBJECT(RecordingCallback, NativeMessageCallback)

 public:
  struct Call {
    std::string kind;
    int id;
    std::optional<std::string> message;
    std::thread::id thread;
  };

  explicit RecordingCallback(std::thread::id* destroyedOn = nullptr) : destroyedOn_(destroyedOn) {}
  ~RecordingCallback() override {
    // The pointed-to id must outlive this object, as it is written during destruction.
    if (destroyedOn_ != nullptr) *destroyedOn_ = std::this_thread::get_id();
  }

  void sendMessageToLua(int id, std::optional<std::string_view> message) override {
    Add("sendMessageToLua", id, message);
  }
  void callCScriptFunc(int id, std::optional<std::string_view> message) override {
    Add("callCScriptFunc", id, message);
  }
  void releaseFunction(int id) override { Add("releaseFunction", id, std::nullopt); }

  // Returns a copy, so the caller can walk it without holding the lock.
  std::vector<Call> calls() const {
    std::lock_guard lock(lock_);
    return calls_;
  }

 private:
  void Add(const char* kind, int id, std::optional<std::string_view> message) {
    std::lock_guard lock(lock_);
    // The view is copied into a string because its text need not outlive the call; a null message
    // stays nullopt, distinct from empty text.
    calls_.push_back({kind, id, message ? std::optional<std::string>(std::string(*message)) : std::nullopt,
                      std::this_thread::get_id()});
  }

  std::thread::id* destroyedOn_;
  mutable std::mutex lock_;
  std::vector<Call> calls_;
};

}  // namespace engine::test
