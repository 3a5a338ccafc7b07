#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/ObjectPool.h"
#include "tests/engine/core/CoreTest.h"

// Counts heap allocations while a test asks for it.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> allocatedBytes{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

struct CountAllocations {
  CountAllocations() {
    allocations = 0;
    allocatedBytes = 0;
    counting = true;
  }
  ~CountAllocations() { counting = false; }
};
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

class NeverDone : public AsyncOperation {
  ENGINE_OBJECT(NeverDone, AsyncOperation)
};

class AllocationTest : public CoreTest {};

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
  for (int i = 0; i < 300; ++i) {
    GameObject* object = GameObject::Create("spinner");
    if (i % 3 == 0) object->transform()->SetParent(parent->transform());
    Spinner* spinner = object->AddComponent<Spinner>();
    if (i < 140) spinner->StartRoutine(Waiter(i, pending, resumes));
    if (i < 10) spinner->InvokeRepeating([&invoked] { ++invoked; }, 0.0f, 0.0f);
  }
  const Runtime::HookToken hook = Runtime::AddHook(FramePhase::Render, [&hookCalls] { ++hookCalls; });
  Runtime::RunFrames(5, 0.02f);
  const int resumesBefore = resumes;

  long steadyAllocations = 0;
  {
    CountAllocations count;
    Runtime::RunFrames(100, 0.02f);
    steadyAllocations = allocations.load();
  }
  Runtime::RemoveHook(hook);
  EXPECT_EQ(steadyAllocations, 0);
  EXPECT_EQ(resumes - resumesBefore, 100 * 60);  // kinds 0, 4, 5 resume every frame: 3 x 20 routines
  EXPECT_EQ(invoked, 105 * 10);
  EXPECT_EQ(hookCalls, 105);
}

TEST_F(AllocationTest, EmptyGameObjectFitsInItsBudget) {
  // Objects come from the object pool (rounded to their size class), the rest
  // from the heap; a first object warms the pool so no chunk is counted.
  Ref<GameObject> warm = GameObject::CreateDetached();
  const std::size_t poolBefore = ObjectPool::bytesInUse();
  long bytes = 0;
  Ref<GameObject> object;
  {
    CountAllocations count;
    object = GameObject::CreateDetached();
    bytes = allocatedBytes.load();
  }
  bytes += static_cast<long>(ObjectPool::bytesInUse() - poolBefore);
  EXPECT_GE(bytes, static_cast<long>(sizeof(GameObject) + sizeof(Transform)));
  ASSERT_TRUE(object->transform() != nullptr);
  EXPECT_LE(bytes, 512);
  EXPECT_LE(sizeof(GameObject) + sizeof(Transform), 512u);
}

}  // namespace
}  // namespace engine::test
