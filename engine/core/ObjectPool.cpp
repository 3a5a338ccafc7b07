/*
 * Serves small objects from one free list per size class and passes the rest to the global
 * allocator. Allocate takes a freed slot first, then carves a new one from the class's own chunk
 * or, inside a KeepTogether scope, from the shared chunk. Free pushes the slot back on the list of
 * its class, whichever chunk it came from. Each class has its own lock.
 */
#include "engine/core/ObjectPool.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kClasses = ObjectPool::kMaxPooled / ObjectPool::kGranularity;

// Overlays the first bytes of a freed slot, so the free lists need no memory of their own. The
// 8-byte granularity leaves room for the pointer.
struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  std::mutex lock;
  FreeSlot* free = nullptr;
  char* cursor = nullptr;  // unused tail of the newest chunk
  char* end = nullptr;
};

// The unused tail of the chunk shared by the KeepTogether scopes.
struct SharedTail {
  std::mutex lock;
  char* cursor = nullptr;
  char* end = nullptr;
};

// A counter rather than a flag, so nested scopes on a thread stay open until the outermost one
// ends.
thread_local int openTogetherScopes = 0;

struct Pools {
  std::array<SizeClass, kClasses> classes;
  SharedTail together;
  std::atomic<std::size_t> inUse{0};
};

Pools& pools() {
  static Pools* instance = new Pools();  // outlives objects freed by static destructors
  return *instance;
}

// Rounds up to the next multiple of 8: 20 bytes give index 2 and a 24-byte slot, 512 bytes give
// index 63, the last class.
std::size_t ClassIndex(std::size_t size) { return (size + ObjectPool::kGranularity - 1) / ObjectPool::kGranularity - 1; }

// The caller holds the lock that guards cursor and end. A tail too short for the slot is
// abandoned: a chunk of 24-byte slots holds 2730 and leaves 16 bytes.
void* Carve(char*& cursor, char*& end, std::size_t slotBytes) {
  if (cursor == nullptr || cursor + slotBytes > end) {
    auto* chunk = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t{64}));
    cursor = chunk;
    end = chunk + kChunkBytes;
  }
  void* slot = cursor;
  cursor += slotBytes;
  return slot;
}

void* AllocateFrom(SizeClass& sizeClass, SharedTail& together, std::size_t slotBytes) {
  std::lock_guard<std::mutex> guard(sizeClass.lock);
  if (sizeClass.free != nullptr) {
    FreeSlot* slot = sizeClass.free;
    sizeClass.free = slot->next;
    return slot;
  }
  if (openTogetherScopes > 0) {
    // The tail lock is taken while the class lock is held, because classes with different locks
    // carve from this chunk. Keep that order to avoid deadlock.
    std::lock_guard<std::mutex> tailGuard(together.lock);
    return Carve(together.cursor, together.end, slotBytes);
  }
  return Carve(sizeClass.cursor, sizeClass.end, slotBytes);
}

}  // namespace

void* ObjectPool::Allocate(std::size_t size) {
  if (!kPooling || size == 0 || size > kMaxPooled) return ::operator new(size);
  const std::size_t index = ClassIndex(size);
  const std::size_t slotBytes = (index + 1) * kGranularity;
  Pools& p = pools();
  void* memory = AllocateFrom(p.classes[index], p.together, slotBytes);
  p.inUse.fetch_add(slotBytes, std::memory_order_relaxed);
  return memory;
}

void ObjectPool::Free(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  // Must mirror the test in Allocate, and size must be the one allocated with, or the slot lands
  // in the wrong list.
  if (!kPooling || size == 0 || size > kMaxPooled) {
    ::operator delete(memory);
    return;
  }
  const std::size_t index = ClassIndex(size);
  Pools& p = pools();
  SizeClass& sizeClass = p.classes[index];
  {
    std::lock_guard<std::mutex> guard(sizeClass.lock);
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = sizeClass.free;
    sizeClass.free = slot;
  }
  p.inUse.fetch_sub((index + 1) * kGranularity, std::memory_order_relaxed);
}

ObjectPool::KeepTogether::KeepTogether() noexcept { ++openTogetherScopes; }

ObjectPool::KeepTogether::~KeepTogether() { --openTogetherScopes; }

std::size_t ObjectPool::bytesInUse() noexcept { return pools().inUse.load(std::memory_order_relaxed); }

}  // namespace engine
