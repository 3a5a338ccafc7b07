/*
 * Checks lookups of curves by key from C++, from a loaded JSON document and from Lua. Curves go
 * into m_acList, refresh() builds the lookup from that list, and GetACByKey() reads the lookup, so
 * a change to the list needs another refresh(). The C++ tests register the curve set types before
 * each test and shut the runtime down after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/scene_utils/AnimationCurveSetTypes.h"
#include "host/scene_utils/CommonAnimationCurveSo.h"
#include "tests/host/HostFixture.h"

namespace {

engine::Ref<CommonACItem> Item(const char* key, engine::Ref<engine::AnimationCurve> curve) {
  engine::Ref<CommonACItem> item = engine::MakeRef<CommonACItem>();
  item->key = key;
  item->ac = std::move(curve);
  return item;
}

class CurveSet : public ::testing::Test {
 protected:
  void SetUp() override { EnsureAnimationCurveSetTypesRegistered(); }
  void TearDown() override { engine::Runtime::Shutdown(); }
};

TEST_F(CurveSet, RefreshKeepsTheLastItemOfAKey) {
  CommonAnimationCurveSo set;
  engine::Ref<engine::AnimationCurve> first = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::Ref<engine::AnimationCurve> second = engine::AnimationCurve::Constant(0, 1, 5);
  engine::Ref<engine::AnimationCurve> ease = engine::AnimationCurve::EaseInOut(0, 0, 1, 2);
  // The second "jump" must win over the first, and the null entry must not stop the refresh.
  // "none" is a stored key with a null curve, so it returns nullptr, while "missing" has no entry
  // and throws.
  set.m_acList = {Item("jump", first), Item("fade", ease), Item("jump", second), nullptr, Item("none", nullptr)};
  EXPECT_THROW(set.GetACByKey("jump"), std::out_of_range) << "nothing is stored before a refresh";
  set.refresh();
  EXPECT_EQ(set.GetACByKey("jump"), second.get());
  EXPECT_EQ(set.GetACByKey("fade"), ease.get());
  EXPECT_EQ(set.GetACByKey("none"), nullptr);
  EXPECT_THROW(set.GetACByKey("missing"), std::out_of_range);

  set.m_acList = {Item("fade", first)};
  set.refresh();
  EXPECT_EQ(set.GetACByKey("fade"), first.get());
  EXPECT_THROW(set.GetACByKey("jump"), std::out_of_range) << "a key gone from the list is forgotten";
}

TEST_F(CurveSet, LoadedDocumentAnswersAtOnce) {
  std::string error;
  engine::Ref<engine::DataAsset> asset = engine::DocumentLoader(engine::TypeRegistry::Global(), nullptr)
                                             .LoadDataAsset("curves", R"({"type": "CommonAnimationCurveSo", "fields": {
        "m_acList": [{"fields": {"key": "pop", "ac": {"fields": {"keys": [[0, 0, 0, 0], [1, 2, 0, 0]]}}}}]}})",
                                                            &error);
  ASSERT_NE(asset, nullptr) << error;
  auto* set = asset->As<CommonAnimationCurveSo>();
  ASSERT_NE(set, nullptr);
  // There is no refresh() call here: loading alone must have built the lookup.
  engine::AnimationCurve* pop = set->GetACByKey("pop");
  ASSERT_NE(pop, nullptr);
  EXPECT_FLOAT_EQ(pop->Evaluate(1), 2);
  EXPECT_FLOAT_EQ(pop->Evaluate(0.5f), 1);
}

class CurveSetLua : public Corvane::test::LuaHostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A fatal failure in BootLuaHost() returns only from that call; the macro passes it on, so the
    // test body does not run without a host.
    ASSERT_NO_FATAL_FAILURE(BootLuaHost());
  }
};

TEST_F(CurveSetLua, ScriptsFillRefreshAndLookUp) {
  // The curve goes from 0 to 4, so 0.5 gives 2. A missing key reaches Lua as an error that names
  // the key.
  EXPECT_TRUE(Lua(R"(
    local set = CommonAnimationCurveSo.New()
    assert(#set.m_acList == 0)
    local item = CommonACItem.New()
    item.key = "grow"
    item.ac = Engine.AnimationCurve.Linear(0, 0, 1, 4)
    set.m_acList = {item}
    set:refresh()
    assert(set:GetACByKey("grow"):Evaluate(0.5) == 2)
    local ok, err = pcall(set.GetACByKey, set, "shrink")
    assert(not ok and err:find("shrink", 1, true), tostring(err))
  )"));
}

}  // namespace
