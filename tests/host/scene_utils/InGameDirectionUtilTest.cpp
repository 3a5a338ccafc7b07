/*
 * Pins down how direction numbers wrap into eight ways and in which order the directions around a
 * given one are listed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/scene_utils/InGameDirectionUtil.h"

namespace {

using Velmora::Util::InGameDirection;
using Velmora::Util::InGameDirectionUtil;

std::vector<int> Ints(const std::vector<InGameDirection>& dirs) {
  std::vector<int> out;
  for (InGameDirection d : dirs) out.push_back(static_cast<int>(d));
  return out;
}

TEST(InGameDirectionUtilTest, To8WayDirWrapsWithZeroAsEightAndKeepsTheSign) {
  // Multiples of 8 give +8, even -8; other inputs keep their sign, so 9 gives 1 but -9 gives -1.
  const struct {
    int in;
    int out;
  } cases[] = {{16, 8}, {9, 1}, {8, 8}, {1, 1}, {0, 8}, {15, 7}, {-3, -3}, {-8, 8}, {-9, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(InGameDirectionUtil::To8WayDir(c.in)), c.out) << "iDir " << c.in;
}

TEST(InGameDirectionUtilTest, GetListsTheGroupsInOrderAndWraps) {
  EXPECT_EQ(Ints(InGameDirectionUtil::Get(7, true, true, false, false, true)), (std::vector<int>{7, 8, 6, 3}));
  EXPECT_EQ(Ints(InGameDirectionUtil::Get(InGameDirection::Right, true, true, true, true, true)),
            (std::vector<int>{1, 2, 8, 3, 7, 4, 6, 5}));
  // RT acts as 8 here: two steps away are 10, wrapped to 2, and 6; three steps away are 3 and 5.
  EXPECT_EQ(Ints(InGameDirectionUtil::Get(InGameDirection::RT, false, false, true, true, false)),
            (std::vector<int>{2, 6, 3, 5}));
  EXPECT_TRUE(InGameDirectionUtil::Get(3, false, false, false, false, false).empty());
}

}  // namespace
