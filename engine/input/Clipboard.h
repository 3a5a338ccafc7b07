#pragma once

#include <string>
#include <string_view>

namespace engine {

// Text on the clipboard (scripts: Engine.GUIUtility.systemCopyBuffer).
// While SDL's video subsystem is up (a window was opened) the text goes to
// and comes from the desktop's clipboard through SDL; otherwise an
// in-process buffer holds it, so headless runs and tests need no display.
// Text is UTF-8 and ends at its first NUL, as the desktop's would.
// Main thread only (SDL's clipboard is).
class Clipboard {
 public:
  Clipboard() = delete;

  static std::string text();
  // False (with an error line through Input's handler) when the desktop
  // refused the text.
  static bool setText(std::string_view text);
  // True while the desktop's clipboard is the one used.
  static bool usesSystemClipboard();
  // Empties the in-process buffer (tests); the desktop's is left alone.
  static void Reset();
};

}  // namespace engine
