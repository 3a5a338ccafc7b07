#pragma once

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"

namespace scene_utils_test {

// A clean runtime (empty active scene, time 0) around each test.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Runtime::Shutdown();
    engine::Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    engine::Runtime::Shutdown();
    engine::Debug::SetConsoleOutput(true);
  }
};

}  // namespace scene_utils_test
