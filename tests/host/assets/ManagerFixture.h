#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/content/BuiltInResources.h"
#include "engine/core/Object.h"
#include "host/assets/AddressablesManager.h"
#include "tests/host/assets/LoaderFixture.h"

namespace assetstest {

// A loader fixture whose built-in resources folder lives in the test folder,
// so each test writes its own "assetbundle" and "serverindex".
class ManagerFixture : public LoaderFixture {
 protected:
  void SetUp() override {
    LoaderFixture::SetUp();
    previousRoot_ = engine::BuiltInResources::root();
    resources_ = root_ / "resources";
    fs::create_directories(resources_);
    engine::BuiltInResources::SetRoot(resources_.string());
  }
  void TearDown() override {
    if (VeViruzirudo::AddressablesManager* manager = VeViruzirudo::AddressablesManager::instanceOrNull())
      engine::Object::DestroyImmediate(manager->gameObject());
    engine::BuiltInResources::SetRoot(previousRoot_);
    LoaderFixture::TearDown();
  }

  void WriteSetting(const std::string& name, const std::optional<std::string>& text) {
    if (text) contenttest::WriteText(resources_ / (name + ".txt"), *text);
  }
  VeViruzirudo::AddressablesManager& Manager() { return *VeViruzirudo::AddressablesManager::Instance(); }

  // Runs frames until `done` holds; false after a generous bound.
  static bool FramesUntil(const std::function<bool()>& done);

  fs::path resources_;
  std::string previousRoot_;
};

}  // namespace assetstest
