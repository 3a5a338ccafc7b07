/*
 * Polls a condition while ticking the engine, with a wall-clock limit of 20 seconds so that a load
 * that never ends fails its test.
 */
#include "tests/host/assets/ManagerFixture.h"

#include <chrono>
#include <thread>

#include "engine/core/Runtime.h"

namespace assetstest {

bool ManagerFixture::FramesUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::Runtime::Tick(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace assetstest
