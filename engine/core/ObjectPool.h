#pragma once

#include <cstddef>

namespace engine {

// Allocator behind every Object's operator new. Objects up to kMaxPooled
// bytes come from per-size free lists carved out of 64 KiB chunks, so the
// components of one class (all the same size) sit next to each other in
// memory and the frame loop walks them without cache misses. Chunks are kept
// for reuse and never given back to the system. Larger objects, and every
// object in sanitizer builds (so use-after-free stays visible), go to the
// global allocator. Thread-safe: references may be dropped on any thread.
//
// Code that builds a unit of objects used together (an instantiated tree, a
// loaded object) opens a KeepTogether scope: while one is open on a thread,
// objects that find no free slot of their size are carved one after another
// from a chunk shared by all sizes, so the unit lies in a few neighbouring
// cache lines and one page instead of one chunk per class. Freed slots go
// back to their size class as always, so destroying and rebuilding units
// reuses the same memory and nothing grows.
class ObjectPool {
 public:
  class KeepTogether {
   public:
    KeepTogether() noexcept;
    ~KeepTogether();
    KeepTogether(const KeepTogether&) = delete;
    KeepTogether& operator=(const KeepTogether&) = delete;
  };

  static constexpr std::size_t kMaxPooled = 512;
  static constexpr std::size_t kGranularity = 8;

  static void* Allocate(std::size_t size);
  static void Free(void* memory, std::size_t size) noexcept;

  // Bytes handed out and not yet freed (pooled objects, rounded to their size class).
  static std::size_t bytesInUse() noexcept;
};

}  // namespace engine
