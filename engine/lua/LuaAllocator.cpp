#include "engine/lua/LuaAllocator.h"

#include <cstdlib>

namespace engine {

void* LuaAllocator::Allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) noexcept {
  auto& self = *static_cast<LuaAllocator*>(ud);
  if (block == nullptr) oldSize = 0;  // a new block: the size argument carries nothing of ours
  if (newSize == 0) {
    std::free(block);
    self.used_ -= oldSize;
    return nullptr;
  }
  const bool grows = newSize > oldSize;
  if (grows && self.enforcing_ > 0 && self.limit_ != 0 && self.used_ - oldSize + newSize > self.limit_) {
    return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr) return grows ? nullptr : block;  // a failed shrink keeps the larger block
  self.used_ = self.used_ - oldSize + newSize;
  return moved;
}

LuaAllocator* LuaAllocator::Of(lua_State* L) noexcept {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == &Allocate ? static_cast<LuaAllocator*>(ud) : nullptr;
}

}  // namespace engine
