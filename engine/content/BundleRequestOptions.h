#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The data of a content bundle's location: which bundle, which version.
struct BundleRequestOptions {
  std::string BundleName;  // stable across builds; names the cache folder
  // 32 hex digits naming this version (the first half of Sha256); the
  // bundle cache keeps one folder per name and Hash.
  std::string Hash;
  std::string Sha256;      // 64 hex digits: checked before a download is stored
  std::int64_t BundleSize = 0;  // bytes of the bundle file
  int Timeout = 0;              // seconds for the whole transfer, 0 = none
};

}  // namespace engine
