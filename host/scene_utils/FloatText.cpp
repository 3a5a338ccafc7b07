/*
 * Formats a float with std::to_chars, which writes no terminator, so result.ptr marks the end.
 */
#include "host/scene_utils/FloatText.h"

#include <charconv>

namespace Velmora::Util {

std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace Velmora::Util
