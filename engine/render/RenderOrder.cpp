#include "engine/render/RenderOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

// A float's bits as an unsigned that sorts in the same order as the float.
std::uint32_t SortableBits(float value) noexcept {
  if (std::isnan(value)) value = 0.0f;
  if (value == 0.0f) value = 0.0f;  // -0 sorts with +0
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

SortKey SortKey::Make(int layerValue, int sortingOrder, float distance, std::uint32_t tie) noexcept {
  const auto layer = static_cast<std::uint64_t>(static_cast<std::uint16_t>(std::clamp(layerValue, -32768, 32767) + 32768));
  const auto order = static_cast<std::uint64_t>(static_cast<std::uint16_t>(std::clamp(sortingOrder, -32768, 32767) + 32768));
  // Inverted: the farther a renderer, the earlier it draws.
  const auto depth = static_cast<std::uint64_t>(~SortableBits(distance));
  return {layer << 48 | order << 32 | depth, tie};
}

void RenderOrder::Update(std::span<const SortKey> keys, bool membershipChanged) {
  if (membershipChanged || keys.size() != keys_.size()) {
    FullSort(keys);
    return;
  }
  Repair(keys);
}

void RenderOrder::FullSort(std::span<const SortKey> keys) {
  keys_.assign(keys.begin(), keys.end());
  order_.resize(keys.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
  isChanged_.assign(keys.size(), 0);
  // Room for every repair this size allows, so repairs never allocate.
  changed_.reserve(keys.size() / kRepairDivisor + 1);
  merged_.reserve(keys.size());
  lastChanged_ = keys.size();
  lastFull_ = true;
}

void RenderOrder::Repair(std::span<const SortKey> keys) {
  changed_.clear();
  for (std::uint32_t slot = 0; slot < keys.size(); ++slot)
    if (!(keys[slot] == keys_[slot])) changed_.push_back(slot);
  lastChanged_ = changed_.size();
  lastFull_ = false;
  if (changed_.empty()) return;
  if (changed_.size() * kRepairDivisor > keys.size()) {
    FullSort(keys);
    return;
  }
  for (std::uint32_t slot : changed_) {
    keys_[slot] = keys[slot];
    isChanged_[slot] = 1;
  }
  auto byKey = [this](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; };
  std::sort(changed_.begin(), changed_.end(), byKey);
  // Merge the unchanged slots (still in order) with the re-sorted changed ones.
  merged_.clear();
  auto next = changed_.begin();
  for (std::uint32_t slot : order_) {
    if (isChanged_[slot]) continue;
    while (next != changed_.end() && byKey(*next, slot)) merged_.push_back(*next++);
    merged_.push_back(slot);
  }
  merged_.insert(merged_.end(), next, changed_.end());
  order_.swap(merged_);
  for (std::uint32_t slot : changed_) isChanged_[slot] = 0;
}

}  // namespace engine
