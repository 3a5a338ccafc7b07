#pragma once

// Internal to engine/core: delayed calls (Behaviour::Invoke and friends).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;

class InvokeScheduler {
 public:
  static InvokeScheduler& instance();

  // `rate` < 0: once. `call` empty: call `method` by name.
  void Add(Behaviour* target, std::string_view method, std::function<void()> call, double due,
           float rate);
  void Cancel(const Behaviour* target);
  void Cancel(const Behaviour* target, std::string_view method);
  bool IsInvoking(const Behaviour* target) const;
  bool IsInvoking(const Behaviour* target, std::string_view method) const;

  // Runs every call due at `now` that was scheduled before this pass, in
  // due-time order (ties: scheduling order); each at most once per pass.
  void Run(double now);
  void Clear();

 private:
  struct Entry {
    Behaviour* target;
    std::string method;
    std::function<void()> call;
    double due;
    float rate;
    std::uint64_t sequence;
    bool cancelled;
  };
  void Prune();

  // Entries live on the heap so a call may add or cancel others mid-pass.
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<Entry*> due_;
  std::uint64_t nextSequence_ = 1;
  bool running_ = false;
  bool hasCancelled_ = false;
};

}  // namespace engine
