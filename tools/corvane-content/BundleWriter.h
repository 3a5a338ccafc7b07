#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::content {

// Writes a bundle (zip) whose bytes depend only on its entries: entries
// sorted by name, fixed time stamps and attributes, fixed compression.
class BundleWriter {
 public:
  void Add(std::string name, std::vector<std::uint8_t> bytes);
  // The zip file's bytes; false with the reason.
  bool Finish(std::vector<std::uint8_t>& out, std::string& error);

 private:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries_;
};

}  // namespace corvane::content
