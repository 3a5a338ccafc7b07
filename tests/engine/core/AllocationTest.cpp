#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ObjectPool.h"
#include "tests/engine/core/AllocationCounter.h"
#include "tests/engine/core/CoreTest.h"

namespace engine::test {
namespace {

class Spinner : public Behaviour {
  ENGINE_OBJECT(Spinner, Behaviour)

 public:
  float angle = 0;
  void FixedUpdate() override { angle += 0.5f; }
  void Update() override {
    angle += Time::deltaTime();
    transform()->setLocalPosition(Vector3(angle, 0, 0));
  }
  void LateUpdate() override { sink += transform()->position().x; }
  float sink = 0;
};

// Nothing completes it, so a routine awaiting it stays suspended.
class NeverDone : public AsyncOperation {
  ENGINE_OBJECT(NeverDone, AsyncOperation)
};

class AllocationTest : public CoreTest {};

// Loops for good, waiting in one of seven ways chosen by kind. Taking pending by value gives the
// coroutine its own reference.
Routine Waiter(int kind, Ref<AsyncOperation> pending, int& resumes) {
  for (;;) {
    switch (kind % 7) {
      case 0: co_await NextFrame{}; break;
      case 1: co_await Seconds{1000.0f}; break;
      case 2: co_await Until{[] { return false; }}; break;
      case 3: co_await WaitWhile{[] { return true; }}; break;
      case 4: co_await EndOfFrame{}; break;
      case 5: co_await FixedStep{}; break;
      default: co_await pending; break;
    }
    ++resumes;
  }
}

TEST_F(AllocationTest, SteadyFramesAllocateNothing) {
  Ref<AsyncOperation> pending = MakeRef<NeverDone>();
  int resumes = 0;
  int invoked = 0;
  int hookCalls = 0;
  GameObject* parent = GameObject::Create("parent");
  // A third of the objects are parented, the first 140 run a routine (20 of each kind) and the
  // first 10 have a repeating call.
  for (int i = 0; i < 300; ++i) {
    GameObject* object = GameObject::Create("spinner");
    if (i % 3 == 0) object->transform()->SetParent(parent->transform());
    Spinner* spinner = object->AddComponent<Spinner>();
    if (i < 140) spinner->StartRoutine(Waiter(i, pending, resumes));
    if (i < 10) spinner->InvokeRepeating([&invoked] { ++invoked; }, 0.0f, 0.0f);
  }
  const Runtime::HookToken hook = Runtime::AddHook(FramePhase::Render, [&hookCalls] { ++hookCalls; });
  // Lets first-frame work such as Start and the routines' first waits happen before counting.
  Runtime::RunFrames(5, 0.02f);
  const int resumesBefore = resumes;

  long steadyAllocations = 0;
  {
    AllocationCounter count;
    // 105 frames of 0.02 s make 2.1 s, far short of the 1000 s wait, so that kind never resumes.
    Runtime::RunFrames(100, 0.02f);
    steadyAllocations = count.allocations();
  }
  Runtime::RemoveHook(hook);
  EXPECT_EQ(steadyAllocations, 0);
  EXPECT_EQ(resumes - resumesBefore, 100 * 60);  // kinds 0, 4, 5 resume every frame: 3 x 20 routines
  // Unlike resumes, these totals include the 5 warm-up frames; a repeat rate of 0 means once per
  // frame.
  EXPECT_EQ(invoked, 105 * 10);
  EXPECT_EQ(hookCalls, 105);
}

TEST_F(AllocationTest, EmptyGameObjectFitsInItsBudget) {
  // Objects come from the object pool (rounded to their size class), the rest
  // from the heap; a first object warms the pool so no chunk is counted.
  Ref<GameObject> warm = GameObject::CreateDetached();
  const std::size_t poolBefore = ObjectPool::bytesInUse();
  long bytes = 0;
  // Declared outside the scope so that the object is still alive when the pool is read again.
  Ref<GameObject> object;
  {
    AllocationCounter count;
    object = GameObject::CreateDetached();
    bytes = count.bytes();
  }
  bytes += static_cast<long>(ObjectPool::bytesInUse() - poolBefore);
  // The lower bound shows that the memory was really measured; a count of zero would pass the
  // upper one.
  EXPECT_GE(bytes, static_cast<long>(sizeof(GameObject) + sizeof(Transform)));
  ASSERT_TRUE(object->transform() != nullptr);
  EXPECT_LE(bytes, 512);
  EXPECT_LE(sizeof(GameObject) + sizeof(Transform), 512u);
}

// Pool slots of sizes no engine class has, so the test owns their free
// lists (empty at first); everything taken is given back at the end.
class PoolSlots {
 public:
  static constexpr std::size_t kOdd = 488;
  static constexpr std::size_t kOtherOdd = 496;

  ~PoolSlots() {
    for (auto [memory, size] : taken_) ObjectPool::Free(memory, size);
  }
  char* Take(std::size_t size) {
    taken_.push_back({ObjectPool::Allocate(size), size});
    return static_cast<char*>(taken_.back().first);
  }
  void GiveBack(char* memory) {
    for (auto it = taken_.begin(); it != taken_.end(); ++it) {
      if (it->first != memory) continue;
      ObjectPool::Free(memory, it->second);
      taken_.erase(it);
      return;
    }
  }
  // Two fresh slots of different sizes, the first directly before the
  // second. A chunk may run out between them once, never twice in a row.
  bool AdjacentPair() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      char* first = Take(kOdd);
      if (Take(kOtherOdd) == first + kOdd) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<void*, std::size_t>> taken_;
};

TEST_F(AllocationTest, ObjectsMadeTogetherLieTogetherAndFreedSlotsAreReused) {
  PoolSlots slots;
  const std::size_t before = ObjectPool::bytesInUse();
  slots.Take(PoolSlots::kOdd);
  if (ObjectPool::bytesInUse() == before) GTEST_SKIP() << "sanitizer builds bypass the pool";

  // Outside a scope each size keeps to its own chunk.
  char* a = slots.Take(PoolSlots::kOtherOdd);
  char* b = slots.Take(PoolSlots::kOtherOdd);
  EXPECT_EQ(b, a + PoolSlots::kOtherOdd);
  EXPECT_FALSE(slots.AdjacentPair());
  {
    ObjectPool::KeepTogether together;
    EXPECT_TRUE(slots.AdjacentPair());
  }

  // A freed slot serves the next object of its size, in a scope too, so
  // rebuilding what was destroyed takes no new memory.
  slots.GiveBack(a);
  {
    ObjectPool::KeepTogether together;
    EXPECT_EQ(slots.Take(PoolSlots::kOtherOdd), a);
  }
  // Scopes nest: the outer one still holds after an inner one closed.
  {
    ObjectPool::KeepTogether outer;
    { ObjectPool::KeepTogether inner; }
    EXPECT_TRUE(slots.AdjacentPair());
  }
  EXPECT_FALSE(slots.AdjacentPair());
}

}  // namespace
}  // namespace engine::test
