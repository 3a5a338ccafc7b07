#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine::test {

// An ordered record of events, "label.Event".
struct EventLog {
  std::vector<std::string> lines;
  void Watch(Tween& tween, const std::string& label, bool withUpdates = true) {
    const struct {
      TweenEvent event;
      const char* name;
    } events[] = {{TweenEvent::Start, "Start"},       {TweenEvent::Play, "Play"},
                  {TweenEvent::Pause, "Pause"},       {TweenEvent::Rewind, "Rewind"},
                  {TweenEvent::Update, "Update"},     {TweenEvent::StepComplete, "StepComplete"},
                  {TweenEvent::Complete, "Complete"}, {TweenEvent::Kill, "Kill"}};
    for (const auto& e : events) {
      if (e.event == TweenEvent::Update && !withUpdates) continue;
      const std::string line = label + "." + e.name;
      tween.On(e.event, [this, line] { lines.push_back(line); });
    }
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

// Every test starts and ends with no tweens and an empty world.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetConsoleOutput(false);
    Runtime::Shutdown();
    TweenManager::instance().KillAll();
    TweenManager::instance().Update(0.0f, 0.0f);
  }
  void TearDown() override {
    TweenManager::instance().KillAll();
    TweenManager::instance().Update(0.0f, 0.0f);
    Runtime::Shutdown();
    Debug::SetConsoleOutput(true);
  }
  // Tween steps of `seconds`, without the rest of the frame.
  static void Step(float seconds, int times = 1) {
    for (int i = 0; i < times; ++i) TweenManager::instance().Update(seconds, seconds);
  }
  // Outlives TearDown, whose kills still report to it.
  EventLog log;
};

}  // namespace engine::test
