/*
 * Compares the map and data file names given for each Lua pack with the literal names expected, as
 * one table of actual and expected pairs walked by a single loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/luahost/LuaPackNames.h"

namespace Corvane {
namespace {

TEST(LuaPackNames, OnlyTheFullPackTakesTheAndroidPrefix) {
  const std::vector<std::pair<LuaPackFileNames, LuaPackFileNames>> cases = {
      {LuaPackNames::Full(""), {"luamap.bytes", "kadata.bytes"}},
      {LuaPackNames::Full("android"), {"androidluamap.bytes", "androidkadata.bytes"}},
      {LuaPackNames::Small()[0], {"min_luamap.bytes", "min_kadata.bytes"}},
      {LuaPackNames::Small()[1], {"minconf_luamap.bytes", "minconf_kadata.bytes"}},
      {LuaPackNames::Small()[2], {"mintalk_luamap.bytes", "mintalk_kadata.bytes"}},
      {LuaPackNames::Small()[3], {"mingame_luamap.bytes", "mingame_kadata.bytes"}},
      {LuaPackNames::ShippedOverlay(), {"update_luamap", "update_kadata"}},
      {LuaPackNames::SavedOverlay("12"), {"12_luamap.bytes", "12_kadata.bytes"}},
  };
  // The index is the only label a failure carries: 1 is the android row, and 2 to 5 follow the
  // order of Small().
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].first.map, cases[i].second.map) << i;
    EXPECT_EQ(cases[i].first.data, cases[i].second.data) << i;
  }
}

}  // namespace
}  // namespace Corvane
