#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class HashAlgorithm : int { None = 0, MD5 = 1, SHA1 = 2, SHA256 = 3 };

// Incremental digest over bytes as they stream in (OpenSSL).
class StreamHasher {
 public:
  explicit StreamHasher(HashAlgorithm algorithm);
  ~StreamHasher();
  StreamHasher(StreamHasher&&) noexcept;
  StreamHasher& operator=(StreamHasher&&) noexcept;

  HashAlgorithm algorithm() const noexcept { return algorithm_; }
  void Update(std::span<const std::uint8_t> bytes);
  // Lower-case hex digest; the hasher restarts afterwards. "" for None.
  std::string FinishHex();
  void Reset();

  // Digest of a whole file; nothing when it cannot be read.
  static std::optional<std::string> HashFile(HashAlgorithm algorithm, const std::filesystem::path& path);
  // Case-insensitive comparison of two hex digests.
  static bool SameHex(std::string_view a, std::string_view b);

 private:
  HashAlgorithm algorithm_;
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace engine
