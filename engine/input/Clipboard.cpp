/*
 * Each call asks SdlClipboard::Available() afresh, so text put in the in-process buffer is not
 * carried over when the desktop's clipboard takes over, and can be read again once that is gone.
 */
#include "engine/input/Clipboard.h"

#include "engine/input/Input.h"
#include "engine/input/SdlClipboard.h"

namespace engine {
namespace {

std::string& Buffer() {
  static std::string buffer;
  return buffer;
}

// Without a NUL, find answers npos and substr keeps the whole text.
std::string UpToNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

}  // namespace

std::string Clipboard::text() { return usesSystemClipboard() ? SdlClipboard::Get() : Buffer(); }

bool Clipboard::setText(std::string_view text) {
  std::string value = UpToNul(text);
  if (!usesSystemClipboard()) {
    Buffer() = std::move(value);
    return true;
  }
  std::string error;
  if (SdlClipboard::Set(value, error)) return true;
  Input::ReportError("Clipboard: the desktop refused the text: " + error);
  return false;
}

bool Clipboard::usesSystemClipboard() { return SdlClipboard::Available(); }

void Clipboard::Reset() { Buffer().clear(); }

}  // namespace engine
