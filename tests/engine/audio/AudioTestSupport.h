#pragma once

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"

namespace engine::test {

// An empty world around each test; frames of a quarter second keep the
// times exact.
class AudioTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.25f;

  void SetUp() override {
    Debug::SetConsoleOutput(false);
    Runtime::Shutdown();
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
  static void Frames(int count) { Runtime::RunFrames(count, kFrame); }
  // `seconds` long at 8 Hz.
  static Ref<AudioClip> Clip(float seconds) {
    return AudioClip::Create("clip", static_cast<int>(seconds * 8.0f), 2, 8);
  }
};

}  // namespace engine::test
