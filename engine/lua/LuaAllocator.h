#pragma once

#include <cstddef>

#include "engine/lua/LuaApi.h"

namespace engine {

// The allocator of a Lua state: counts the bytes the state holds and refuses
// growth past the limit, which the runtime reports as the script error "not
// enough memory" (a script that allocates without bound ends with that
// error instead of taking the machine's memory). Both runtimes take it:
// PUC Lua always, Debian's 64-bit LuaJIT because it is built with GC64.
// Shrinking and freeing never fail, as the runtimes require.
//
// The limit holds only while a script runs (inside a protected call, see
// Enforce): an allocation the host makes outside one (pushing arguments,
// making references) has no protected call to catch its failure, and PUC
// Lua would panic and end the process.
class LuaAllocator {
 public:
  // The lua_Alloc function; `ud` is the LuaAllocator.
  static void* Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept;
  // The allocator of `L`'s state, or nullptr when it has another one.
  static LuaAllocator* Of(lua_State* L) noexcept;

  // Holds the limit for its lifetime; put one around each protected call
  // (which returns normally, so the destructor always runs). Nests.
  class Enforce {
   public:
    explicit Enforce(LuaAllocator* allocator) noexcept : allocator_(allocator) {
      if (allocator_ != nullptr) ++allocator_->enforcing_;
    }
    ~Enforce() {
      if (allocator_ != nullptr) --allocator_->enforcing_;
    }
    Enforce(const Enforce&) = delete;
    Enforce& operator=(const Enforce&) = delete;

   private:
    LuaAllocator* allocator_;
  };

  // Bytes; 0 means no limit. A limit below what is in use refuses growth
  // until the collector brings the use down.
  void SetLimit(std::size_t bytes) noexcept { limit_ = bytes; }
  std::size_t limit() const noexcept { return limit_; }
  std::size_t used() const noexcept { return used_; }

 private:
  std::size_t used_ = 0;
  std::size_t limit_ = 0;
  int enforcing_ = 0;
};

}  // namespace engine
