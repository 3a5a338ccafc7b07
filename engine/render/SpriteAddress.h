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
// or a sprite of an atlas that is bound late, when the atlas arrives:
//   "atlas:logintexture/btn_ok"   the sprite "btn_ok" of the atlas tagged "logintexture"
struct SpriteAddress {
  static constexpr std::string_view kAtlasScheme = "atlas:";

  std::string path;
  // Set for the atlas form (path stays empty).
  std::string atlasTag;
  std::string atlasSprite;
  std::optional<Rect> rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  Vector4 border;
  bool hasOptions = false;

  // False with the reason in `error` ("rect: expected 4 numbers").
  static bool Parse(std::string_view address, SpriteAddress& out, std::string& error);
};

}  // namespace engine
