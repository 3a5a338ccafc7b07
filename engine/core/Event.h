#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// A list of handlers called in the order they were added. Handlers are added
// and removed by token; removing one (even from inside a handler, or from
// another thread) means it is not called again. Dispatch copies a snapshot of
// the list under a short lock and calls the handlers without holding it, so a
// handler may add or remove handlers or raise the event again.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;  // 0 is never a valid token

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token Add(Handler handler) {
    if (!handler) return 0;
    std::lock_guard<std::mutex> guard(lock_);
    auto next = std::make_shared<List>();
    if (entries_) *next = *entries_;
    auto entry = std::make_shared<Entry>();
    entry->token = ++lastToken_;
    entry->handler = std::move(handler);
    next->push_back(std::move(entry));
    entries_ = std::move(next);
    return lastToken_;
  }

  bool Remove(Token token) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!entries_) return false;
    auto next = std::make_shared<List>();
    bool found = false;
    for (const auto& entry : *entries_) {
      if (entry->token == token) {
        entry->removed.store(true, std::memory_order_release);
        found = true;
      } else {
        next->push_back(entry);
      }
    }
    if (found) entries_ = next->empty() ? nullptr : std::move(next);
    return found;
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    if (entries_) {
      for (const auto& entry : *entries_) entry->removed.store(true, std::memory_order_release);
    }
    entries_.reset();
  }

  bool empty() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_ == nullptr;
  }

  void Invoke(const Args&... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard<std::mutex> guard(lock_);
      snapshot = entries_;
    }
    if (!snapshot) return;
    for (const auto& entry : *snapshot) {
      if (!entry->removed.load(std::memory_order_acquire)) entry->handler(args...);
    }
  }

 private:
  struct Entry {
    Token token = 0;
    Handler handler;
    std::atomic<bool> removed{false};
  };
  using List = std::vector<std::shared_ptr<Entry>>;

  mutable std::mutex lock_;
  std::shared_ptr<const List> entries_;
  Token lastToken_ = 0;
};

}  // namespace engine
