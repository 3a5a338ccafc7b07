/*
 * Runs the registry's start-up first, then applies the target frame rate from AppConst.
 */
#include "host/boot/Main.h"

#include "engine/core/Application.h"
#include "host/boot/AppConst.h"
#include "host/boot/AppFacade.h"

namespace Corvane {

void Main::Start() {
  AppFacade::Instance().StartUp();
  engine::Application::setTargetFrameRate(AppConst::GameFrameRate);
}

}  // namespace Corvane
