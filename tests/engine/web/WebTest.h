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

  // "/hello" (echoes X-Token as X-Echo), "/form" (answers "version|channel")
  // and "/missing" (404), which several suites ask for.
  static void AddGreetingRoutes(LoopbackServer& server) {
    auto& s = server.server();
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Echo", req.get_header_value("X-Token"));
      res.set_content("hello world", "text/plain");
    });
    s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_param_value("version") + "|" + req.get_param_value("channel"), "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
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
