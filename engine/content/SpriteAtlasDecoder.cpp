/*
 * Turns a JSON list of named sprites into a SpriteAtlas whose sprites share their decoded
 * textures. FromEntry runs the stages in order: read the text, Parse it into a Document, decode
 * each distinct texture, cut the sprites, create the atlas. The first stage to fail ends the
 * chain, and its reason becomes the error. Parse needs only text and never a bundle, so whatever
 * depends on a texture's real size is checked later, in CutSprites. Messages grow from the inside
 * out: the helpers give a JSON path and a reason, then FromEntry and Decode put their context in
 * front.
 */
#include "engine/content/SpriteAtlasDecoder.h"

#include <charconv>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/AssetDecoders.h"
#include "engine/core/JsonReader.h"
#include "engine/io/Path.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr const char* kSpriteKeys = "name, texture, rect, pivot, ppu, border";
// The keys that become sprite options, named as the option syntax names them.
constexpr const char* kOptionKeys[] = {"rect", "pivot", "ppu", "border"};

// The result is false in every case, so a caller can set the message and leave with one `return
// Fail(...)`.
bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = path + ": " + what;
  return false;
}

bool IsSpriteKey(std::string_view key) {
  if (key == "name" || key == "texture") return true;
  for (const char* option : kOptionKeys) {
    if (key == option) return true;
  }
  return false;
}

void AppendNumber(std::string& text, double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, ec == std::errc() ? end : buffer);
}

// A number or an array of numbers as option text ("0,0,64,32"); the option
// parser then checks counts and ranges, so documents and addresses agree.
bool OptionValue(const json& value, std::string& text) {
  if (value.is_number()) {
    AppendNumber(text, value.get<double>());
    return true;
  }
  // An empty array would leave a key with nothing after its "=", so it is refused here.
  if (!value.is_array() || value.empty()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Earlier elements are already in `text` at this point; the caller has to drop the string on
    // false, as ParseSprite does.
    if (!value[i].is_number()) return false;
    if (i > 0) text += ',';
    AppendNumber(text, value[i].get<double>());
  }
  return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string SpritePath(std::size_t index) { return "$.sprites[" + std::to_string(index) + "]"; }

// Checks one sprite and fills `entry`, which may be half filled when the answer is false. Unknown
// keys are looked for first, so a misspelt "nmae" is reported as such and not as a missing name.
bool ParseSprite(const json& item, const std::string& at, std::string_view documentEntry, std::string_view root,
                 SpriteAtlasDecoder::SpriteEntry& entry, std::string& error) {
  if (!item.is_object()) return Fail(error, at, "expected an object with \"name\" and \"texture\"");
  for (const auto& [key, value] : item.items()) {
    if (!IsSpriteKey(key)) return Fail(error, at + "." + key, std::string("unknown key (") + kSpriteKeys + ")");
  }
  const auto name = item.find("name");
  if (name == item.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return Fail(error, at + ".name", "expected a non-empty string");
  }
  entry.name = name->get<std::string>();

  const auto texture = item.find("texture");
  if (texture == item.end() || !texture->is_string()) return Fail(error, at + ".texture", "expected a string");
  const std::string& relative = texture->get_ref<const std::string&>();
  // The address built below joins path and options with '#', so one inside the texture path would
  // move the point where the options begin.
  if (relative.find('#') != std::string::npos) {
    return Fail(error, at + ".texture", "sprite options go in their own keys (rect, pivot, ppu, border)");
  }
  const auto resolved = SpriteAtlasDecoder::ResolveEntry(documentEntry, relative);
  if (!resolved) return Fail(error, at + ".texture", Quoted(relative) + " is not a path inside " + std::string(root));

  std::string options;
  // Options follow the order of kOptionKeys, whatever the order in the document: rect [0, 0, 64,
  // 32] and ppu 100 give "rect=0,0,64,32;ppu=100".
  for (const char* key : kOptionKeys) {
    const auto found = item.find(key);
    if (found == item.end()) continue;
    options += options.empty() ? "" : ";";
    options += std::string(key) + "=";
    if (!OptionValue(*found, options)) return Fail(error, at + "." + key, "expected a number or an array of numbers");
  }
  std::string why;
  if (!SpriteAddress::Parse(options.empty() ? *resolved : *resolved + "#" + options, entry.options, why)) {
    // The option parser's reasons start with the key ("ppu: ..."), which is the document's key too.
    const std::size_t colon = why.find(": ");
    if (colon == std::string::npos) return Fail(error, at, why);
    // For sprite 1, "ppu: expected a number above 0" splits at the colon into path
    // "$.sprites[1].ppu" and the reason after it; the 2 skips the colon and the space.
    return Fail(error, at + "." + why.substr(0, colon), why.substr(colon + 2));
  }
  // The resolved path is kept, not the written one, so "a.png" and "./a.png" count as the same
  // texture.
  entry.texture = *resolved;
  return true;
}

using TextureMap = std::map<std::string, Ref<Texture2D>, std::less<>>;

// Each distinct texture of the document, decoded once.
bool DecodeTextures(const SpriteAtlasDecoder::Document& document, const ContentBundle& bundle, TextureMap& out,
                    std::string& error) {
  for (const SpriteAtlasDecoder::Texture& texture : document.textures) {
    // A texture has no place of its own in the document, so errors point at the first sprite that
    // names it.
    const std::string at = SpritePath(texture.firstSprite) + ".texture";
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!bundle.Contains(texture.entry)) return Fail(error, at, "no entry " + Quoted(texture.entry) + " in the bundle");
    if (!bundle.Read(texture.entry, bytes, why)) return Fail(error, at, why);
    Ref<Texture2D> decoded = MakeRef<Texture2D>();
    if (!decoded->LoadImage(bytes)) return Fail(error, at, Quoted(texture.entry) + " is not a PNG or JPEG image");
    decoded->setName(Path::GetFileNameWithoutExtension(texture.entry));
    out.emplace(texture.entry, std::move(decoded));
  }
  return true;
}

// The document's sprites, in order, over the shared textures.
bool CutSprites(const SpriteAtlasDecoder::Document& document, const TextureMap& textures,
                std::vector<Ref<Sprite>>& out, std::string& error) {
  out.reserve(document.sprites.size());
  for (std::size_t i = 0; i < document.sprites.size(); ++i) {
    const SpriteAtlasDecoder::SpriteEntry& entry = document.sprites[i];
    // The lookup is not checked: it relies on DecodeTextures having succeeded for this same
    // document, where Parse listed the texture of every sprite.
    const Ref<Texture2D>& texture = textures.find(entry.texture)->second;
    const Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    const SpriteAddress& o = entry.options;
    Ref<Sprite> sprite = Sprite::Create(texture, o.rect.value_or(whole), o.pivot, o.pixelsPerUnit, o.border);
    // Parse cannot tell whether a rect fits, because the size is known only once the image is
    // decoded; a null sprite is therefore reported here against its rect.
    if (!sprite) {
      return Fail(error, SpritePath(i) + ".rect",
                  "not inside the texture " + Quoted(entry.texture) + " (" + std::to_string(texture->width()) +
                      " x " + std::to_string(texture->height()) + ")");
    }
    sprite->setName(entry.name);
    sprite->MarkPacked();
    out.push_back(std::move(sprite));
  }
  return true;
}

}  // namespace

// Walks the joined path segment by segment, with `segments` as a stack. From "ui/a.json",
// "../img/./b.png" pushes "ui", pops it, pushes "img", skips "." and pushes "b.png", giving
// "img/b.png". "../../b.png" finds the stack empty at the second ".." and yields nothing.
std::optional<std::string> SpriteAtlasDecoder::ResolveEntry(std::string_view documentEntry, std::string_view relative) {
  if (relative.empty() || Path::IsAbsolute(relative) || relative.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // Entries are names inside one archive (no links), so ".." can be
  // resolved lexically here, unlike file-system paths.
  std::vector<std::string> segments;
  const std::string joined = Path::Combine(Path::GetDirectoryName(documentEntry), relative);
  std::size_t start = 0;
  while (start <= joined.size()) {
    // Clamping to the size makes the last segment end at the end of the text; `start` then becomes
    // size + 1, which ends the loop.
    const std::size_t slash = std::min(joined.find('/', start), joined.size());
    const std::string segment = joined.substr(start, slash - start);
    start = slash + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment != "..") {
      segments.push_back(segment);
    } else if (segments.empty()) {
      return std::nullopt;
    } else {
      segments.pop_back();
    }
  }
  // A path can cancel itself out, such as ".." from "ui/a.json", and then names the root rather
  // than an entry.
  if (segments.empty()) return std::nullopt;
  std::string entry = segments.front();
  for (std::size_t i = 1; i < segments.size(); ++i) entry += "/" + segments[i];
  return entry;
}

bool SpriteAtlasDecoder::Parse(std::string_view documentEntry, std::string_view text, Document& out,
                               std::string& error, std::string_view rootName) {
  // Cleared first and assigned only at the very end, so a failed parse leaves an empty document
  // and never a partial one.
  out = Document();
  json root;
  std::string problem;
  // Excessive depth comes with the reader's own reason; other malformed text is recognised by the
  // discarded value below.
  if (JsonReader::Parse(text, root, problem) == JsonReader::Result::TooDeep) return Fail(error, "$", problem);
  if (root.is_discarded()) return Fail(error, "$", "not valid JSON");
  if (!root.is_object()) return Fail(error, "$", "expected an object with \"sprites\"");
  for (const auto& [key, value] : root.items()) {
    if (key != "sprites") return Fail(error, "$." + key, "unknown key (sprites)");
  }
  const auto sprites = root.find("sprites");
  if (sprites == root.end() || !sprites->is_array()) return Fail(error, "$.sprites", "expected an array");

  Document document;
  std::map<std::string, std::size_t, std::less<>> names;
  std::map<std::string, std::size_t, std::less<>> textures;
  for (std::size_t i = 0; i < sprites->size(); ++i) {
    SpriteEntry entry;
    if (!ParseSprite((*sprites)[i], SpritePath(i), documentEntry, rootName, entry, error)) return false;
    // emplace keeps the existing element when the name is taken, so `at->second` is the index of
    // the earlier sprite.
    if (const auto [at, added] = names.emplace(entry.name, i); !added) {
      return Fail(error, SpritePath(i) + ".name",
                  Quoted(entry.name) + " is used twice (also sprites[" + std::to_string(at->second) + "])");
    }
    // Only the first use of a path inserts, so sprites over a, b, a give textures {a, 0} and {b,
    // 1}. This has to stay ahead of the move below, which empties `entry`.
    if (textures.emplace(entry.texture, i).second) document.textures.push_back({entry.texture, i});
    document.sprites.push_back(std::move(entry));
  }
  out = std::move(document);
  return true;
}

// The && chain fixes the order, since each stage uses what the one before it filled, and the
// stages share `why`. `error` is written only on failure; on success it keeps whatever the caller
// had in it.
Ref<SpriteAtlas> SpriteAtlasDecoder::FromEntry(const ContentBundle& bundle, std::string_view documentEntry,
                                              std::string_view tag, std::string& error) {
  std::string text;
  std::string why;
  Document document;
  TextureMap textures;
  std::vector<Ref<Sprite>> sprites;
  Ref<SpriteAtlas> atlas;
  if (bundle.ReadText(documentEntry, text, why) && Parse(documentEntry, text, document, why) &&
      DecodeTextures(document, bundle, textures, why) && CutSprites(document, textures, sprites, why)) {
    atlas = SpriteAtlas::Create(std::string(tag), std::move(sprites), &why);
    // The "$." prefix gives the atlas's own reason the same JSON path form as the reasons from
    // Parse.
    if (!atlas) why = "$." + why;
  }
  if (!atlas) error = "sprite atlas " + std::string(documentEntry) + ": " + why;
  return atlas;
}

Ref<Object> SpriteAtlasDecoder::Decode(const ResourceLocation& location, const ContentBundle& bundle,
                                       std::string& error) {
  const std::string entry = AssetDecoders::EntryPath(location.InternalId());
  Ref<SpriteAtlas> atlas = FromEntry(bundle, entry, location.PrimaryKey(), error);
  // FromEntry's text is wrapped, not replaced: "asset <key>: sprite atlas <entry>:
  // $.sprites[1].ppu: ...".
  if (!atlas) error = "asset " + location.PrimaryKey() + ": " + error;
  return atlas;
}

}  // namespace engine
