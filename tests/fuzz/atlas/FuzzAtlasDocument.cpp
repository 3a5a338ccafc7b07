// Feeds random text to the sprite atlas document reader (the
// "*.spriteatlas.json" of a bundle) and random relative paths to its texture
// path resolution. A rejected document is fine; a crash or sanitizer report,
// or an accepted document naming a texture outside the bundle root, is not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/content/SpriteAtlasDecoder.h"

namespace {

constexpr std::string_view kEntry = "atlases/ui/a.spriteatlas.json";

bool InsideRoot(const std::string& entry) {
  return !entry.empty() && entry.front() != '/' && entry.find('\0') == std::string::npos &&
         entry != ".." && !entry.starts_with("../") && entry.find("/../") == std::string::npos &&
         !entry.ends_with("/..");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::SpriteAtlasDecoder::Document document;
  std::string error;
  if (engine::SpriteAtlasDecoder::Parse(kEntry, text, document, error)) {
    for (const auto& sprite : document.sprites) {
      if (!InsideRoot(sprite.texture)) std::abort();
    }
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  if (const auto entry = engine::SpriteAtlasDecoder::ResolveEntry(kEntry, text); entry && !InsideRoot(*entry)) {
    std::abort();
  }
  return 0;
}
