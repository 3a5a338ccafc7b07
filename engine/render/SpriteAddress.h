#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

// A texture or sprite address inside a package folder:
//   "Sprites/tile.png"                                   the whole file
//   "Sprites/tiles.png#rect=0,0,64,64;pivot=0.5,0;ppu=128;border=4,4,4,4"
// Options after "#" are separated by ";", each key at most once:
//   rect=x,y,width,height  texels, origin at the texture's bottom-left (default: whole texture)
//   pivot=x,y              normalised to the rect (default 0.5,0.5)
//   ppu=n                  pixels per unit, above 0 (default 100)
//   border=l,b,r,t         nine-slice insets in texels, not negative (default 0)
struct SpriteAddress {
  std::string path;
  std::optional<Rect> rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  Vector4 border;
  bool hasOptions = false;

  // False with the reason in `error` ("rect: expected 4 numbers").
  static bool Parse(std::string_view address, SpriteAddress& out, std::string& error);
};

}  // namespace engine
