/*
 * Shared base for tests that talk to the native bridge: it creates a desktop side, makes it the
 * installed one and fetches objects from it. Install has to run before Bridge or Plugin, since
 * Bridge reads the class name from side_. A failed step is recorded with EXPECT, so the calling
 * test keeps running.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/native/DesktopNativeSide.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativeObject.h"

namespace engine::test {

// Installs a desktop native side for each test and reaches its objects the
// way the host's bridge does: bridge class, static "getInstance", "getPlugin".
class NativeFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    NativeBridge::Uninstall();
    side_.reset();
  }

  void Install(DesktopNativeSettings settings = {}) {
    side_ = DesktopNativeSide::Create(std::move(settings));
    NativeBridge::Install(side_);
  }

  Ref<NativeObject> Bridge() {
    NativeResult found = NativeBridge::FindClass(side_->settings().bridgeClass);
    EXPECT_TRUE(found.ok) << found.error;
    auto* type = static_cast<NativeObject*>(found.value.AsObject());
    // Without the class there is nothing to call getInstance on, so the caller gets an empty Ref.
    if (type == nullptr) return {};
    NativeResult instance = type->CallStatic("getInstance", {}, NativeType::Object);
    EXPECT_TRUE(instance.ok) << instance.error;
    return Ref<NativeObject>(static_cast<NativeObject*>(instance.value.AsObject()));
  }

  Ref<NativeObject> Plugin(const std::string& name) {
    Ref<NativeObject> bridge = Bridge();
    const NativeValue args[] = {NativeValue::String(name)};
    NativeResult plugin = bridge->Call("getPlugin", args, NativeType::Object);
    EXPECT_TRUE(plugin.ok) << plugin.error;
    return Ref<NativeObject>(static_cast<NativeObject*>(plugin.value.AsObject()));
  }

  // Kept so that tests can send messages and read the journal directly.
  std::shared_ptr<DesktopNativeSide> side_;
};

}  // namespace engine::test
