#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebSystem.h"
#include "tests/engine/io/TempFolder.h"
#include "tests/engine/web/LoopbackServer.h"

namespace engine::webtest {

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    // Pooled keep-alive connections would hold the test server's stop.
    WebSystem::instance().CloseIdleConnections();
    Application::ClearEmulatedPlatform();
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }

  // Counts completions of `request` into `count`.
  static void CountCompletions(WebRequest& request, int& count) {
    request.completed().Add([&count](WebRequest*) { ++count; });
  }

  // Runs frames (a millisecond apart in wall time) until `done` holds or
  // `seconds` passed; answers whether it held.
  static bool RunFramesUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Runtime::Tick(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  engine::testing::TempFolder temp_;
};

}  // namespace engine::webtest
