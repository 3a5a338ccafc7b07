/*
 * Tests bytes as unsigned, so UTF-8 bytes from 0x80 up never count as control characters; 255
 * bytes is the longest name accepted.
 */
#include "engine/content/SafeFileName.h"

namespace engine {

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace engine
