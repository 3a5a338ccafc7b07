#pragma once

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/lua/LuaApi.h"
#include "engine/lua/LuaState.h"
#include "engine/native/DesktopNativeServices.h"
#include "engine/native/DesktopNativeSettings.h"
#include "engine/native/DesktopNativeSide.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TweenManager.h"
#include "host/bridges/AdManager.h"
#include "host/bridges/BridgeTypes.h"
#include "host/bridges/CallbackInterface.h"
#include "host/bridges/ChoosePicture.h"
#include "host/bridges/JavaInterface.h"
#include "host/bridges/LocalDialog.h"
#include "host/bridges/OCInterface.h"
#include "tests/host/HostFixture.h"

namespace Corvane::test {

// A booted Lua host with the bridges bound and the desktop native side (its
// own thread, the ad and crash stand-ins) installed from `settings_`.
class BridgeTest : public LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
    // The host registers the bridges with every other host class.
    ASSERT_NE(engine::TypeRegistry::Global().FindClass(JavaInterface::StaticTypeId()), nullptr);
    ConfigureNative(settings_);
    engine::DesktopNativeServices::Install(settings_);
  }

  void TearDown() override {
    JavaInterface::Reset();
    Core::Utils::CallbackInterface::m_tweenCallback = nullptr;
    OCInterface::m_callbackDict.clear();
    AdManager::ResetInstance();
    ChoosePicture::ResetInstance();
    LocalDialog::SetBackend(nullptr);
    engine::TweenManager::instance().KillAll();
    engine::DesktopNativeServices::Uninstall();
    HostTest::TearDown();
  }

  // Tests change the device profile here before it is installed.
  virtual void ConfigureNative(engine::DesktopNativeSettings& /*settings*/) {}

  // Runs frames: the SdkManager (when present) delivers queued messages.
  void Frames(int count, float dt = 0.05f) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(dt);
  }

  static std::shared_ptr<engine::DesktopNativeSide> Native() { return engine::DesktopNativeSide::Installed(); }

  engine::DesktopNativeSettings settings_;
};

}  // namespace Corvane::test
