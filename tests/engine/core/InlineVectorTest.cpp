/*
 * Checks InlineVector with room for two inline elements, using an element type that counts its
 * live instances. Small helpers fill a list with numbered strings and read it back in order, so a
 * test can compare contents as well as storage state. The count is static and shared by the tests
 * here, and the fixture expects it at zero once a test's own lists are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/InlineVector.h"

namespace engine::test {
namespace {

// Counts live instances, so a leaked or doubly destroyed element shows.
struct Tracked {
  static inline int live = 0;
  std::string value;
  explicit Tracked(std::string v) : value(std::move(v)) { ++live; }
  Tracked(const Tracked& other) : value(other.value) { ++live; }
  // Declaring this constructor deletes the implicit copy assignment, so lists of Tracked have to
  // destroy and construct elements even when one list is assigned to another.
  Tracked(Tracked&& other) noexcept : value(std::move(other.value)) { ++live; }
  ~Tracked() { --live; }
};

using Small = InlineVector<Tracked, 2>;

std::vector<std::string> Values(const Small& list) {
  std::vector<std::string> values;
  for (const Tracked& t : list) values.push_back(t.value);
  return values;
}

Small Filled(int count) {
  Small list;
  for (int i = 0; i < count; ++i) list.emplace_back("v" + std::to_string(i));
  return list;
}

class InlineVectorTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

TEST_F(InlineVectorTest, StaysInsideUpToItsCapacityThenMovesToTheHeapInOrder) {
  Small list;
  EXPECT_TRUE(list.isInline());
  list.emplace_back("a");
  list.emplace_back("b");
  EXPECT_TRUE(list.isInline());
  // The third element no longer fits inline. The first two move to the heap and their moved-from
  // originals must be destroyed, or live would read 7 instead of 5 below.
  list.emplace_back("c");
  list.emplace_back("d");
  list.emplace_back("e");
  EXPECT_FALSE(list.isInline());
  EXPECT_EQ(Values(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Tracked::live, 5);
  EXPECT_EQ(list.front().value, "a");
  EXPECT_EQ(list.back().value, "e");
}

TEST_F(InlineVectorTest, AppendingAnElementOfItselfWhileGrowingCopiesTheValue) {
  Small list = Filled(2);
  // The list is full, so it grows while the argument still refers to an element in the old
  // storage. The value must be taken before that element is moved from or destroyed.
  list.push_back(list[0]);
  EXPECT_EQ(Values(list), (std::vector<std::string>{"v0", "v1", "v0"}));
}

TEST_F(InlineVectorTest, ClearDestroysAndKeepsTheStorageForTheNextFill) {
  Small list = Filled(3);
  const std::size_t capacity = list.capacity();
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(list.capacity(), capacity);
  list.emplace_back("x");
  EXPECT_EQ(Values(list), (std::vector<std::string>{"x"}));
}

// Copies and moves from inline and heap storage, onto empty and filled targets.
TEST_F(InlineVectorTest, CopiesAndMovesKeepEveryElementOnce) {
  // With two inline slots, 0, 1 and 2 stay inline while 3 and 6 use the heap.
  for (int count : {0, 1, 2, 3, 6}) {
    SCOPED_TRACE(count);
    const Small source = Filled(count);
    const std::vector<std::string> expected = Values(source);

    Small copied(source);
    EXPECT_EQ(Values(copied), expected);
    Small assigned = Filled(4);
    assigned = source;
    EXPECT_EQ(Values(assigned), expected);

    Small moved(std::move(copied));
    EXPECT_EQ(Values(moved), expected);
    EXPECT_TRUE(copied.empty());
    EXPECT_TRUE(copied.isInline());
    Small moveAssigned = Filled(5);
    moveAssigned = std::move(assigned);
    EXPECT_EQ(Values(moveAssigned), expected);
    EXPECT_TRUE(assigned.empty());

    // A moved-from list is usable again.
    copied.emplace_back("again");
    EXPECT_EQ(Values(copied), (std::vector<std::string>{"again"}));
    // source, moved and moveAssigned hold the elements, copied its new one.
    EXPECT_EQ(Tracked::live, 3 * count + 1);
  }
}

TEST_F(InlineVectorTest, SelfAssignmentKeepsTheElements) {
  Small list = Filled(3);
  Small& same = list;
  // An assignment that cleared its target first would lose the elements it is about to read.
  list = same;
  list = std::move(same);
  EXPECT_EQ(Values(list), (std::vector<std::string>{"v0", "v1", "v2"}));
}

}  // namespace
}  // namespace engine::test
