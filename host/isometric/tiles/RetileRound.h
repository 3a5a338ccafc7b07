#pragma once

#include <cstdint>

namespace Velmora::Isometric {

// Tells when a tile's deferred re-tile would repeat one already made.
//
// A deferred re-tile covers a tile and its ring of neighbours. In the step
// after a map is built every tile's comes due, and the rings overlap: each
// tile would be re-tiled nine times over the same neighbours. A re-tile reads
// the neighbours' sets, places and colliders and writes only the tile's own
// sprites, so as long as nothing else happens it gives the same piece every
// time. A round lasts while deferred re-tiles run back to back in one
// late-update step, with no transform moved, no tile set changed and no tile
// copied in between; within a round a tile is re-tiled once.
class RetileRound {
 public:
  // The current round: a new one when anything but deferred re-tiles may
  // have happened since the last ask.
  static std::uint64_t Current();
  // Something a re-tile reads changed (a tile set, a copied body).
  static void NoteTileChange() { ++tileChanges_; }
  // How many such changes there were so far.
  static std::uint64_t TileChanges() { return tileChanges_; }

  // Off: every ask starts a new round, so each re-tile is made as asked.
  static void SetCoalescing(bool coalescing) { coalescing_ = coalescing; }
  static bool Coalescing() { return coalescing_; }

 private:
  static inline std::uint64_t round_ = 1;
  static inline std::uint64_t lastCall_ = 0;
  static inline std::uint64_t lastStamp_ = 0;
  static inline std::uint64_t tileChanges_ = 0;
  static inline std::uint64_t lastTileChanges_ = 0;
  static inline bool coalescing_ = true;
};

}  // namespace Velmora::Isometric
