#pragma once

namespace engine::test {

// Counts the global operator new calls (and their bytes) made while one of
// these lives. Linking AllocationCounter.cpp replaces the program's global
// allocation functions, so only tests and benches that measure link it.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  long allocations() const;
  long bytes() const;
};

}  // namespace engine::test
