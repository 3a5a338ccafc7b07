#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Gradient.h"
#include "engine/animation/AnimationEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/DataAsset.h"

namespace engine::test {

// Records the animation events it receives as "Method:argument".
class EventReceiver : public Behaviour {
  ENGINE_OBJECT(EventReceiver, Behaviour)

 public:
  EventReceiver() = default;
  std::uint32_t UsedHooks() const override { return FrameHooks::None; }

  void Hit() { lines.push_back("Hit"); }
  void OnInt(int value) { lines.push_back("OnInt:" + std::to_string(value)); }
  void OnFloat(float value) { lines.push_back("OnFloat:" + std::to_string(value).substr(0, 4)); }
  void OnString(std::string_view text) { lines.push_back("OnString:" + std::string(text)); }
  void OnObject(Object* object) { lines.push_back("OnObject:" + (object != nullptr ? object->name() : "nil")); }
  void OnEvent(AnimationEvent* event) { lines.push_back("OnEvent:" + std::to_string(event->time).substr(0, 4)); }
  // Calls `action` once when it receives "Act".
  void Act() {
    lines.push_back("Act");
    if (action) {
      auto run = std::move(action);
      action = nullptr;
      run();
    }
  }

  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }

  std::vector<std::string> lines;
  std::function<void()> action;
};

// A data asset holding a curve and a gradient (how host assets carry them).
class CurveSet : public DataAsset {
  ENGINE_OBJECT(CurveSet, DataAsset)

 public:
  CurveSet() = default;
  Ref<AnimationCurve> jump;
  Ref<Gradient> light;
};

// Registers animation types, the test receiver and CurveSet once.
void EnsureAnimationTestTypes();

Ref<AnimationEvent> MakeEvent(float time, std::string function);
Ref<AnimationClip> MakeClip(std::string name, float length, WrapMode mode,
                            std::vector<Ref<AnimationEvent>> events = {});

// Every test starts and ends with an empty world and quiet logs.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureAnimationTestTypes();
    Debug::SetConsoleOutput(false);
    Runtime::Shutdown();
  }
  void TearDown() override {
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
};

using Lines = std::vector<std::string>;

}  // namespace engine::test
