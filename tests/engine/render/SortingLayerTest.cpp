/*
 * Checks the global table of sorting layers and how renderers and masks use it. A layer has a
 * lasting id, which renderers refer to, and a value, which is its current place in the order; the
 * tests change the list and verify that the two stay apart. Unknown names and ids lead back to the
 * Default layer. The table is static, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

class SortingLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { SortingLayer::Reset(); }
  void TearDown() override { SortingLayer::Reset(); }
};

TEST_F(SortingLayerTest, NamesIdsAndValuesRoundTrip) {
  const std::vector<std::string> names{"Background", "Default", "World", "UI"};
  SortingLayer::SetLayers(names);
  ASSERT_EQ(SortingLayer::layers().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const SortingLayer& layer = SortingLayer::layers()[i];
    EXPECT_EQ(layer.name, names[i]);
    EXPECT_EQ(layer.value, i);
    EXPECT_EQ(SortingLayer::NameToID(layer.name), layer.id);
    EXPECT_EQ(SortingLayer::IDToName(layer.id), layer.name);
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(layer.id), i);
    EXPECT_TRUE(SortingLayer::IsValid(layer.id));
  }
  // Default has id 0 wherever it stands, while its value is its position, here 1 because
  // Background comes before it.
  EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Default"), 1);
}

TEST_F(SortingLayerTest, UnknownNamesAndIdsFallBackToDefault) {
  // Default is put second on purpose: its value is then 1, so falling back to it can be told from
  // falling back to the first layer, whose value is 0.
  SortingLayer::SetLayers(std::vector<std::string>{"Below", "Default"});
  EXPECT_EQ(SortingLayer::NameToID("Nope"), 0);
  EXPECT_EQ(SortingLayer::NameToID(""), 0);
  EXPECT_EQ(SortingLayer::IDToName(12345), "");
  EXPECT_FALSE(SortingLayer::IsValid(12345));
  // Default's value, not the first layer's.
  EXPECT_EQ(SortingLayer::GetLayerValueFromID(12345), 1);

  Ref<GameObject> go = GameObject::CreateDetached("r");
  SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
  r->setSortingLayerName("Below");
  EXPECT_EQ(r->sortingLayerValue(), 0);
  r->setSortingLayerName("Missing");
  EXPECT_EQ(r->sortingLayerID(), 0);
  EXPECT_EQ(r->sortingLayerName(), "Default");
  // An unknown id is replaced when it is set, so reading it back gives 0 and not 777.
  r->setSortingLayerID(777);
  EXPECT_EQ(r->sortingLayerID(), 0);
}

TEST_F(SortingLayerTest, IdsStayWhenTheProjectReordersOrAddsLayers) {
  SortingLayer::SetLayers(std::vector<std::string>{"World", "UI"});
  const int world = SortingLayer::NameToID("World");
  const int ui = SortingLayer::NameToID("UI");
  EXPECT_NE(world, 0);
  EXPECT_NE(world, ui);
  EXPECT_EQ(SortingLayer::layers().front().name, "Default");  // not named: goes first

  Ref<GameObject> go = GameObject::CreateDetached("r");
  SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
  r->setSortingLayerName("UI");

  // The order changes and Default is now named, yet the ids found earlier must still hold. The
  // renderer refers to UI by id, so its value follows UI to the new position 0.
  SortingLayer::SetLayers(std::vector<std::string>{"UI", "Default", "World"});
  EXPECT_EQ(SortingLayer::NameToID("World"), world);
  EXPECT_EQ(r->sortingLayerName(), "UI");
  EXPECT_EQ(r->sortingLayerValue(), 0);
  const int top = SortingLayer::Add("Top");
  EXPECT_EQ(SortingLayer::NameToID("Top"), top);
  // Add puts a layer at the end, after UI, Default and World, so its value is 3. Adding a name
  // that exists returns the id it already has.
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Top"), 3);
  EXPECT_EQ(SortingLayer::Add("World"), world);

  // A layer the project dropped reads as Default.
  SortingLayer::Reset();
  EXPECT_EQ(r->sortingLayerName(), "Default");
}

TEST_F(SortingLayerTest, RepeatedAndEmptyNamesAreSkipped) {
  Debug::SetConsoleOutput(false);
  // Catches the log messages, so the test can count one warning for the empty name and one for the
  // second "A". Default is named once and gives none.
  Debug::Capture capture;
  SortingLayer::SetLayers(std::vector<std::string>{"A", "", "A", "Default", "B"});
  std::vector<std::string> names;
  for (const SortingLayer& l : SortingLayer::layers()) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "Default", "B"}));
  EXPECT_EQ(capture.Count(LogType::Warning), 2);
  Debug::SetConsoleOutput(true);
}

TEST_F(SortingLayerTest, SortingOrderIsClampedToSixteenBits) {
  Ref<GameObject> go = GameObject::CreateDetached("r");
  SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
  // Goes one step past each end of the 16-bit range and to both ends of int. The lowest int is
  // written as a subtraction because the literal 2147483648 does not fit an int.
  const std::pair<int, int> cases[] = {
      {0, 0}, {-1, -1}, {32767, 32767}, {32768, 32767}, {-32768, -32768}, {-32769, -32768},
      {2147483647, 32767}, {-2147483647 - 1, -32768}, {1234, 1234}};
  for (auto [given, stored] : cases) {
    r->setSortingOrder(given);
    EXPECT_EQ(r->sortingOrder(), stored) << given;
  }
}

TEST_F(SortingLayerTest, MaskCustomRangeCoversOrdersAboveBackUpToFront) {
  SortingLayer::SetLayers(std::vector<std::string>{"Default", "Top"});
  const int top = SortingLayer::NameToID("Top");
  Ref<GameObject> go = GameObject::CreateDetached("m");
  SpriteMask* mask = go->AddComponent<SpriteMask>();
  // The order is far above anything used later and the layer is not Default, yet the mask applies.
  EXPECT_TRUE(mask->Affects(top, 30000));  // no custom range: everything

  // A masked character with orders 300..304: back 299, front 305.
  mask->setIsCustomRangeActive(true);
  mask->setBackSortingOrder(299);
  mask->setFrontSortingOrder(305);
  const std::pair<int, bool> orders[] = {{298, false}, {299, false}, {300, true}, {304, true}, {305, true}, {306, false}};
  // The back bound is left out and the front bound is included: 299 is outside, 305 inside.
  for (auto [order, inside] : orders) EXPECT_EQ(mask->Affects(0, order), inside) << order;
  EXPECT_FALSE(mask->Affects(top, 300));  // a higher layer is above the front whatever its order

  // Now the range runs from order 299 on Default to order -5 on Top. The layer is compared before
  // the order, so even 32767 on Default lies below the front, while on Top the limit is -5 itself.
  mask->setFrontSortingLayerID(top);
  mask->setFrontSortingOrder(-5);
  EXPECT_TRUE(mask->Affects(0, 32767));
  EXPECT_TRUE(mask->Affects(top, -5));
  EXPECT_FALSE(mask->Affects(top, -4));
}

}  // namespace
}  // namespace engine
