#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Assets free themselves with their last reference; what can outlive its
// users are the caches that keep decoded assets for reuse. Each such cache
// registers a sweep, and UnloadUnusedAssets() asks every one to let go of
// the assets nobody but the cache holds. Main thread only.
class UnusedAssets {
 public:
  // Drops what only the cache holds; answers how many assets it let go.
  using Sweep = std::function<int()>;
  using Token = std::uint64_t;

  UnusedAssets() = delete;

  static Token Register(Sweep sweep);
  static void Unregister(Token token);
  // Runs every sweep; answers how many assets were let go in all.
  static int UnloadUnusedAssets();
};

}  // namespace engine
