#pragma once

// The gtest fixture over MapBuilder: a fresh world per test (no map until
// MakeMapRoot), a quiet console and the world kit's types registered.
//
//   class MyTest : public Velmora::Isometric::test::MapFixture {};
//   TEST_F(MyTest, Something) {
//     IsoTileBulk* bulk = MakeBulk(MakeMapRoot());
//     IsoTile* a = MakeTile(bulk, {0, 0, 0});
//     IsoTile* b = MakeTile(bulk, {1, 0, 0}, {.tileSet = grass});
//     ...
//   }

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Runtime.h"
#include "tests/host/isometric/MapBuilder.h"
#include "tests/support/EmptyWorldTest.h"

namespace Velmora::Isometric::test {

// Fresh world per test (no map until MakeMapRoot), console quiet, types registered.
class MapFixture : public engine::test::EmptyWorldTest, public MapBuilder {
 protected:
  void SetUp() override {
    EmptyWorldTest::SetUp();
    for (const std::string& problem : EnsureWorldTypesRegistered()) ADD_FAILURE() << "type registry: " << problem;
  }
  void TearDown() override {
    EmptyWorldTest::TearDown();
    assets.Clear();
  }

  // MapBuilder::LoadScene, failing the test on a rejected document.
  static bool LoadScene(std::string_view json, FixtureAssets* resolver = nullptr, std::string* error = nullptr) {
    std::string message;
    const bool ok = MapBuilder::LoadScene(json, resolver, &message);
    if (!ok) ADD_FAILURE() << "map scene: " << message;
    if (error != nullptr) *error = message;
    return ok;
  }

  // Runs frames (deferred destruction, next-frame tile updates).
  static void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) engine::Runtime::Tick(1.0f / 60.0f);
  }

  FixtureAssets assets;
};

}  // namespace Velmora::Isometric::test
