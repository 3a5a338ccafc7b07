#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Raw bytes loaded as an asset (scripts, tables, settings): exactly the
// file's bytes; text() is the same bytes as a string.
class TextAsset : public Object {
  ENGINE_OBJECT(TextAsset, Object)

 public:
  TextAsset() = default;
  TextAsset(std::string name, std::vector<std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  std::size_t dataSize() const noexcept { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
