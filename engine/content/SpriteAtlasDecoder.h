#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentBundle.h"
#include "engine/content/ResourceLocation.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteAddress.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {

// Sprite atlas documents ("*.spriteatlas.json", type "SpriteAtlas"):
//   {"sprites": [{"name": "ok", "texture": "login.png", "rect": [0, 0, 64, 32],
//                 "pivot": [0.5, 0], "ppu": 100, "border": [4, 4, 4, 4]}, ...]}
// Texture paths are relative to the document and name entries of the same
// bundle; rect, pivot, ppu and border are optional, with the meaning and
// defaults of the sprite options (SpriteAddress). The builder reads the same
// document to pack the textures, so both sides share Parse.
class SpriteAtlasDecoder {
 public:
  struct SpriteEntry {
    std::string name;
    std::string texture;    // entry path in the bundle
    SpriteAddress options;  // rect, pivot, ppu, border (path unused)
  };
  struct Texture {
    std::string entry;
    std::size_t firstSprite = 0;  // the first sprite naming it, for messages
  };
  struct Document {
    std::vector<SpriteEntry> sprites;  // in document order
    std::vector<Texture> textures;     // distinct, in order of first use
  };

  SpriteAtlasDecoder() = delete;

  // Reads the document stored at bundle entry `documentEntry`. False with
  // the JSON path and the reason: "$.sprites[1].ppu: expected a number above 0".
  // `rootName` names the root folder in messages (the builder's is the project folder).
  static bool Parse(std::string_view documentEntry, std::string_view text, Document& out, std::string& error,
                    std::string_view rootName = "the bundle");

  // The entry that `relative` names, seen from the folder of `documentEntry`;
  // ".." steps up, but never above the root. Nothing for an empty or
  // absolute path, one with NUL, or one that climbs out of the root.
  static std::optional<std::string> ResolveEntry(std::string_view documentEntry, std::string_view relative);

  // The atlas of the document at `documentEntry`, tagged `tag`: each texture
  // is decoded once and shared by its sprites, each sprite is named as in the
  // document and marked packed. Null with "sprite atlas <entry>: <path>: why".
  static Ref<SpriteAtlas> FromEntry(const ContentBundle& bundle, std::string_view documentEntry, std::string_view tag,
                                    std::string& error);

  // The decoder AssetDecoders registers for "SpriteAtlas": FromEntry tagged
  // with the location's primary key; errors start "asset <key>: ".
  static Ref<Object> Decode(const ResourceLocation& location, const ContentBundle& bundle, std::string& error);
};

}  // namespace engine
