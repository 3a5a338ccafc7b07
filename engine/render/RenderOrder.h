#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A renderer's place in the draw order: `primary` packs sorting layer value,
// sorting order and distance along the view (farther first); `tie` keeps
// equal keys in a fixed order (the renderer's instance id).
struct SortKey {
  std::uint64_t primary = 0;
  std::uint32_t tie = 0;

  bool operator==(const SortKey&) const = default;
  bool operator<(const SortKey& other) const noexcept {
    return primary != other.primary ? primary < other.primary : tie < other.tie;
  }

  // Layer value, then order ascending; larger distances (farther) first.
  static SortKey Make(int layerValue, int sortingOrder, float distance, std::uint32_t tie) noexcept;
};

// The draw order of a list of keys (one per slot), kept from frame to
// frame and repaired rather than re-sorted: when few keys changed, the
// unchanged slots keep their order, the changed ones are sorted among
// themselves and merged in, O(n + k log k) instead of O(n log n). Buffers
// are reused, so a steady frame allocates nothing.
class RenderOrder {
 public:
  // Above this share of changed keys a full sort is cheaper than repairing.
  static constexpr int kRepairDivisor = 8;

  // Brings the order up to `keys` (slot i has key keys[i]). A different
  // number of slots, or `membershipChanged`, sorts everything again.
  void Update(std::span<const SortKey> keys, bool membershipChanged);
  // Slots by ascending key.
  std::span<const std::uint32_t> order() const noexcept { return order_; }
  // How the last Update went: slots whose key changed, and whether it sorted everything.
  std::size_t lastChanged() const noexcept { return lastChanged_; }
  bool lastWasFullSort() const noexcept { return lastFull_; }

 private:
  void FullSort(std::span<const SortKey> keys);
  void Repair(std::span<const SortKey> keys);

  std::vector<SortKey> keys_;          // the keys the order was built for, by slot
  std::vector<std::uint32_t> order_;   // slots in draw order
  std::vector<std::uint32_t> changed_;  // slots whose key changed this update
  std::vector<std::uint32_t> merged_;  // scratch for the merge
  std::vector<std::uint8_t> isChanged_;
  std::size_t lastChanged_ = 0;
  bool lastFull_ = false;
};

}  // namespace engine
