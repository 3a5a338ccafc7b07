/*
 * Checks the order in which waiting atlas tags are answered. Callbacks for one tag share a slot,
 * and a freed slot is reused last in, first out, so the order is not simply that of arrival.
 */
#include <gtest/gtest.h>

#include "host/assets/AtlasWaitList.h"

namespace assetstest {
namespace {

using VeViruzirudo::AtlasWaitList;

TEST(AtlasWaitListTest, ANewTagTakesTheSlotFreedMostRecently) {
  AtlasWaitList list;
  int answered = 0;
  auto answer = [&answered](engine::Ref<engine::SpriteAtlas>) { ++answered; };
  list.Add("a", answer);
  list.Add("b", answer);
  list.Add("a", answer);
  list.Add("c", answer);
  EXPECT_EQ(list.Tags(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.size(), 3u);

  std::vector<AtlasWaitList::Answer> first = list.TakeFirst();
  EXPECT_EQ(first.size(), 2u) << "both callbacks of a, in order";
  for (const auto& f : first) f(nullptr);
  EXPECT_EQ(answered, 2);

  list.Add("d", answer);
  EXPECT_EQ(list.FirstTag(), "d") << "d reuses the slot a left";
  // These calls free d's slot 0, then b's slot 1. So e takes slot 1 and f slot 0, which gives f,
  // e, c.
  list.TakeFirst();
  list.TakeFirst();
  list.Add("e", answer);
  list.Add("f", answer);
  EXPECT_EQ(list.Tags(), (std::vector<std::string>{"f", "e", "c"}));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.TakeFirst().empty());
}

}  // namespace
}  // namespace assetstest
