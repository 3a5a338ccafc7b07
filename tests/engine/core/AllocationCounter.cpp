/*
 * Replaces the global allocation functions with versions built on malloc and free, which add to
 * running totals while a flag is up. AllocationCounter's constructor zeroes the totals and raises
 * the flag, and its destructor lowers it. The state is shared by the whole process, so only one
 * counter should live at a time: a second would reset the first.
 */
#include "tests/engine/core/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so these are ready even for allocations made before main.
std::atomic<bool> counting{false};
std::atomic<long> allocationCount{0};
std::atomic<long> allocatedBytes{0};

void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  }
  // malloc(0) may return null, which would look like a failure below, while operator new must
  // return a usable pointer for size 0.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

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

AllocationCounter::AllocationCounter() {
  // The totals are cleared before the flag goes up, so no counted call is wiped.
  allocationCount = 0;
  allocatedBytes = 0;
  counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::allocations() const { return allocationCount.load(); }
long AllocationCounter::bytes() const { return allocatedBytes.load(); }

}  // namespace engine::test
