/*
 * Copies text between std::string and SDL's clipboard, passing on SDL's error when it refuses a
 * write.
 */
#include "engine/input/SdlClipboard.h"

#include <SDL.h>

namespace engine {

bool SdlClipboard::Available() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string SdlClipboard::Get() {
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return {};
  // SDL allocated this text, so it is copied before SDL_free.
  std::string copy(text);
  SDL_free(text);
  return copy;
}

bool SdlClipboard::Set(const std::string& text, std::string& error) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

}  // namespace engine
