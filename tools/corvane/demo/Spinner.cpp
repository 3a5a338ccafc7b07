/*
 * Scales the turn by frame time: at 90, a 0.5-second frame adds 45 degrees.
 */
#include "tools/corvane/demo/Spinner.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace corvane {

void Spinner::Update() {
  transform()->Rotate(axis, degreesPerSecond * engine::Time::deltaTime());
}

}  // namespace corvane
