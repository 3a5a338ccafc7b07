/*
 * Logs the frame count and game time at a steady interval, along with the rotation of a watched
 * object, and can quit the game after a set time.
 */
#include "tools/corvane/demo/FrameReporter.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace corvane {

void FrameReporter::Start() {
  engine::Scene scene = gameObject()->scene();
  Report(("scene \"" + scene.name() + "\" started with " + std::to_string(scene.rootCount()) +
          " root objects").c_str());
  // The first tick comes one full interval after the start.
  nextReport_ = engine::Time::time() + interval;
}

void FrameReporter::Update() {
  const float now = engine::Time::time();
  if (interval > 0.0f && now >= nextReport_) {
    Report("tick");
    // Advances from the due time, not from now, so late frames cause no drift: with an interval of
    // 2 and a tick due at 2.5 but seen at 2.6, the next is still due at 4.5.
    nextReport_ += interval;
  }
  // The flag keeps later updates from asking to quit again.
  if (quitAfter > 0.0f && now >= quitAfter && !quitAsked_) {
    quitAsked_ = true;
    Report("quitting");
    engine::Application::Quit();
  }
}

void FrameReporter::OnApplicationQuit() { Report("application quit"); }

void FrameReporter::Report(const char* what) const {
  std::string line = engine::Debug::Format("demo: %s: frame %d, time %.2f s", what, engine::Time::frameCount(),
                                           engine::Time::time());
  if (watch.IsAlive()) {
    // Adding zero turns -0 into 0 for the printout.
    const engine::Vector3 angles = watch->transform()->eulerAngles() + engine::Vector3(0.0f, 0.0f, 0.0f);
    line += engine::Debug::Format(", %s turned to (%.1f, %.1f, %.1f)", watch->name().c_str(), angles.x,
                                  angles.y, angles.z);
  }
  engine::Debug::Log(line);
}

}  // namespace corvane
