#pragma once

#include <functional>
#include <vector>

#include "engine/core/ISystem.h"
#include "engine/core/Ref.h"

namespace engine {

class WebRequest;

// Owner of the one curl multi handle. Registered with the Runtime (frame
// start) on first use; each frame it advances every transfer without
// blocking and delivers the ones that ended. Blocking waits call Pump with a
// wait, so nothing needs another thread. Main thread only.
class WebSystem : public ISystem {
 public:
  static WebSystem& instance();

  void Tick(FramePhase phase) override;

  // Advances transfers; waits up to `waitMilliseconds` for socket activity
  // first when > 0. Delivers finished transfers and posted completions.
  void Pump(int waitMilliseconds = 0);
  // Runs `action` on the next pump (so completions never fire inside the
  // call that caused them).
  void Post(std::function<void()> action);

  // Closes pooled keep-alive connections (after a network change, or so a
  // test server can stop at once). Only while no transfer runs; false otherwise.
  bool CloseIdleConnections();

  // True while curl runs transfer callbacks (download handlers' OnData):
  // pumping or removing transfers is not possible from there.
  bool performing() const noexcept { return performing_; }

  // Requests currently running on the multi handle.
  int activeCount() const noexcept { return static_cast<int>(active_.size()); }

 private:
  friend class WebRequest;
  WebSystem();
  ~WebSystem() override;
  void EnsureRegistered();
  bool Attach(WebRequest* request);
  void Detach(WebRequest* request);
  void DeliverFinished();
  void RunPosted();

  void* multi_ = nullptr;  // CURLM*
  bool registered_ = false;
  bool performing_ = false;
  std::vector<Ref<WebRequest>> active_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace engine
