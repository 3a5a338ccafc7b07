/*
 * Checks how sort keys rank renderers and whether RenderOrder, which keeps its slot order from one
 * Update to the next, agrees with sorting from scratch. The key tests compare pairs directly. The
 * order tests change a vector of keys, pass it to Update, and hold the result against SortedSlots
 * or a hand-written list. Update's flag is true for the first build or when a slot has changed
 * owner, and false when just key values may have moved. The last test also requires that settled
 * updates stay off the heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/RenderOrder.h"
#include "tests/engine/core/AllocationCounter.h"

namespace engine {
namespace {

// Reference answer: slot indices sorted by their keys. std::sort is not stable, so the result is
// unique just because the callers give each key its own tie value; with equal keys two correct
// orders could differ.
std::vector<std::uint32_t> SortedSlots(const std::vector<SortKey>& keys) {
  std::vector<std::uint32_t> slots(keys.size());
  for (std::uint32_t i = 0; i < slots.size(); ++i) slots[i] = i;
  std::sort(slots.begin(), slots.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return slots;
}

std::vector<std::uint32_t> Order(const RenderOrder& order) { return {order.order().begin(), order.order().end()}; }

TEST(SortKeyTest, LayerThenOrderThenFartherFirstThenTie) {
  struct Case {
    SortKey before, after;
    const char* why;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Arguments are layer value, sorting order, distance and tie. Each pair sets the later fields
  // against the expected result, so a field compared too early fails. In the last row -40000 must
  // saturate: wrapped to 16 bits it would become 25536 and sort after -32767.
  const Case cases[] = {
      {SortKey::Make(0, 500, -100, 9), SortKey::Make(1, -500, 100, 0), "layer value first"},
      {SortKey::Make(-1, 0, 0, 0), SortKey::Make(0, 0, 0, 0), "negative layer values"},
      {SortKey::Make(2, -3, -100, 9), SortKey::Make(2, -2, 100, 0), "then sorting order"},
      {SortKey::Make(2, 7, 10, 9), SortKey::Make(2, 7, 9.5f, 0), "then the farther one"},
      {SortKey::Make(2, 7, 0.5f, 9), SortKey::Make(2, 7, -0.5f, 0), "distances either side of the camera"},
      {SortKey::Make(2, 7, inf, 9), SortKey::Make(2, 7, 1e30f, 0), "an infinite distance"},
      {SortKey::Make(2, 7, 3, 1), SortKey::Make(2, 7, 3, 2), "then the tie breaker"},
      {SortKey::Make(0, -40000, 0, 0), SortKey::Make(0, -32767, 0, 0), "orders past the 16-bit range clamp"},
  };
  for (const Case& c : cases) {
    // Both directions are checked, so keys that compare equal fail here too.
    EXPECT_TRUE(c.before < c.after) << c.why;
    EXPECT_FALSE(c.after < c.before) << c.why;
  }
  EXPECT_EQ(SortKey::Make(0, 0, -0.0f, 1), SortKey::Make(0, 0, 0.0f, 1)) << "-0 and +0 are the same distance";
  EXPECT_EQ(SortKey::Make(0, 0, std::nanf(""), 1), SortKey::Make(0, 0, 0.0f, 1)) << "NaN sorts as 0, not at random";
}

struct RepairCase {
  const char* name;
  double changedShare;
  // With 4 values there are 3 layers x 4 orders x 4 distances = 48 combinations for 2000 slots, so
  // the tie decides many comparisons.
  int distinctKeys;  // few distinct keys: many ties
  bool expectFull;
};

class RenderOrderRepairTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RenderOrderRepairTest, RepairedOrderEqualsAFreshSort) {
  const RepairCase& c = GetParam();
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> value(0, c.distinctKeys - 1);
  const int n = 2000;
  std::vector<SortKey> keys(n);
  for (int i = 0; i < n; ++i)
    keys[i] = SortKey::Make(value(random) % 3, value(random), static_cast<float>(value(random)), static_cast<std::uint32_t>(i));
  RenderOrder order;
  order.Update(keys, true);
  ASSERT_EQ(Order(order), SortedSlots(keys));
  // Each frame repairs the order left by the one before, so a mistake in one repair carries into
  // the next comparison.
  for (int frame = 0; frame < 5; ++frame) {
    // 0.01 gives 20 writes a frame and 0.5 gives 1000. Slots are drawn with repetition, so the
    // number of distinct changed slots can be lower.
    const int changes = static_cast<int>(n * c.changedShare);
    for (int k = 0; k < changes; ++k) {
      const int slot = static_cast<int>(random() % n);
      // The slot keeps its tie, which keeps ties unique and stands for the same renderer with new
      // sorting values.
      keys[slot] = SortKey::Make(value(random) % 3, value(random), static_cast<float>(value(random)), keys[slot].tie);
    }
    order.Update(keys, false);
    ASSERT_EQ(Order(order), SortedSlots(keys)) << "frame " << frame;
    EXPECT_EQ(order.lastWasFullSort(), c.expectFull);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderOrderRepairTest,
                         ::testing::Values(RepairCase{"nothingChanged", 0.0, 1000, false},
                                           RepairCase{"onePercent", 0.01, 1000, false},
                                           RepairCase{"onePercentManyTies", 0.01, 4, false},
                                           RepairCase{"tenPercent", 0.1, 1000, false},
                                           RepairCase{"half", 0.5, 1000, true}),
                         [](const auto& info) { return info.param.name; });

TEST(RenderOrderTest, MembershipOrSizeChangesSortEverything) {
  std::vector<SortKey> keys{SortKey::Make(0, 3, 0, 0), SortKey::Make(0, 1, 0, 1), SortKey::Make(0, 2, 0, 2)};
  RenderOrder order;
  order.Update(keys, false);  // first build: sizes differ
  EXPECT_TRUE(order.lastWasFullSort());
  EXPECT_EQ(Order(order), (std::vector<std::uint32_t>{1, 2, 0}));
  // Same keys, but slot 0 is another renderer now.
  keys[0] = SortKey::Make(0, 0, 0, 7);
  // The flag must be true here: the size is still 3, so the size check cannot reveal that slot 0
  // has a new owner.
  order.Update(keys, true);
  EXPECT_TRUE(order.lastWasFullSort());
  EXPECT_EQ(Order(order), (std::vector<std::uint32_t>{0, 1, 2}));
  keys.pop_back();
  // Going from 3 keys to 2 has to be noticed from the size alone, as the flag is false.
  order.Update(keys, false);
  EXPECT_EQ(Order(order), (std::vector<std::uint32_t>{0, 1}));
}

TEST(RenderOrderTest, SteadyRepairAllocatesNothing) {
  std::vector<SortKey> keys(1000);
  for (std::uint32_t i = 0; i < keys.size(); ++i) keys[i] = SortKey::Make(0, static_cast<int>(i % 50), 0, i);
  RenderOrder order;
  order.Update(keys, true);
  // Lets the order's buffers reach their working size before the counter exists, so first-time
  // growth is not counted.
  for (int warm = 0; warm < 3; ++warm) {
    keys[warm * 7] = SortKey::Make(0, 49 - warm, 1, keys[warm * 7].tie);
    order.Update(keys, false);
  }
  test::AllocationCounter counter;
  for (int frame = 0; frame < 10; ++frame) {
    // Steps of 97 reach ten different slots in a frame, 1% of the keys, which is a share the
    // repair cases above expect to handle without a full sort.
    for (int k = 0; k < 10; ++k) keys[(frame * 31 + k * 97) % 1000] = SortKey::Make(0, (frame + k) % 50, 2, keys[(frame * 31 + k * 97) % 1000].tie);
    order.Update(keys, false);
  }
  // Read before the comparison below, whose vectors allocate.
  EXPECT_EQ(counter.allocations(), 0);
  EXPECT_EQ(Order(order), SortedSlots(keys));
}

}  // namespace
}  // namespace engine
