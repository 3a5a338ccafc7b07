#pragma once

#include <string>
#include <string_view>

namespace engine {

// The desktop's clipboard through SDL2; usable only while SDL's video
// subsystem is initialised.
class SdlClipboard {
 public:
  SdlClipboard() = delete;

  static bool Available();
  static std::string Get();
  // False when SDL refused the text (its error is in `error`).
  static bool Set(const std::string& text, std::string& error);
};

}  // namespace engine
