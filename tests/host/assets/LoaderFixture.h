#pragma once

#include <string>

#include "engine/core/Debug.h"
#include "engine/reflect/DataAsset.h"
#include "host/assets/AddressablesAsyncLoader.h"
#include "host/assets/ResourceWebRequester.h"
#include "host/luaservices/kaLogger.h"
#include "tests/engine/content/ContentFixture.h"

namespace assetstest {

namespace fs = std::filesystem;

// Stands in for the curve set of another host folder: a data asset known to
// the registry only by the plain class name the loaders look up.
class CommonAnimationCurveSo : public engine::DataAsset {
  ENGINE_OBJECT(CommonAnimationCurveSo, engine::DataAsset)

 public:
  std::string m_label;
};

void RegisterStandInDataAsset();

// A content build with a text, a sprite, a template, a material and the
// stand-in data asset; fresh pools and an empty error list for every test.
class LoaderFixture : public contenttest::ContentFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the project and initialises the content system from it.
  void BuildContent();
};

}  // namespace assetstest
