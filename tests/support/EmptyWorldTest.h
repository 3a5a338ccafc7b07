#pragma once

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"

namespace engine::test {

// Every test starts from an empty world (no objects, time 0) with the console
// log off, and leaves an empty world behind.
class EmptyWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(false);
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
};

}  // namespace engine::test
