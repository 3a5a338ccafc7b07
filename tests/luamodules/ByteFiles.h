#pragma once

// Whole-file binary reads and writes for suites that hand bytes to a
// command-line peer.

#include <fstream>
#include <sstream>
#include <string>

namespace corvane_test {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace corvane_test
