#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Catalog text out of what a catalog location names: a catalog bundle
// (the "catalog.json" entry) or a plain catalog file (".json").
class CatalogReader {
 public:
  CatalogReader() = delete;

  static bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error);
  // `name` decides the form the same way (ends in ".json": plain).
  static bool ReadBytes(std::vector<std::uint8_t> bytes, const std::string& name, std::string& text,
                        std::string& error);
};

}  // namespace engine
