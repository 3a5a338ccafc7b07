#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace Core::Utils {

// gzip text packing for the scripts (module Core.Utils). Failures throw
// std::runtime_error carrying only the underlying message; the binding
// turns it into a Lua error.
class CompressUtil : public engine::Object {
  ENGINE_OBJECT(Core::Utils::CompressUtil, engine::Object)

 public:
  CompressUtil() = default;

  // Base64 of the gzip of the text's bytes.
  static std::string CompressString(std::string_view str);
  // Text of the gunzip of the Base64-decoded `str`.
  static std::string DecompressString(std::string_view str);

  // gzip (RFC 1952) at zlib's default level.
  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes);
  // Reads the stream `chunk` bytes at a time into a growing buffer until it ends.
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> bytes, std::size_t chunk = 4096);
};

}  // namespace Core::Utils
