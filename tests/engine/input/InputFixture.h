#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine::testing {

// Starts every test from a clean Input and records its error lines.
class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Errors().clear();
    Input::SetErrorHandler([](std::string_view message) { Errors().emplace_back(message); });
  }
  void TearDown() override {
    Input::SetErrorHandler(nullptr);
    Input::Reset();
  }

  static std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
  }

  // Runs BeginFrame at a fixed frame time (60 frames per second).
  static void Frame() { Input::BeginFrame(static_cast<double>(Input::frame() + 1) / 60.0); }
};

}  // namespace engine::testing
