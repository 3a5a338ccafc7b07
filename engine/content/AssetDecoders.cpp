/*
 * Builds engine objects from bundle entries, choosing a decoder by the location's type name. The
 * constructor fills the decoder table on the first instance() call; Decode looks there first and
 * then falls back to DecodeDataAsset for classes derived from DataAsset. The decoders here strip
 * the options from the internal id with EntryPath, read that entry and build the object from its
 * bytes or text. A failure comes back as null with the reason in `error`, which DecodeSprite
 * relies on when it passes on a failed DecodeTexture.
 */
#include "engine/content/AssetDecoders.h"

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/AnimationAssetDecoder.h"
#include "engine/content/AudioClipDecoder.h"
#include "engine/content/ContentAssetResolver.h"
#include "engine/content/SpriteAtlasDecoder.h"
#include "engine/content/TextAsset.h"
#include "engine/core/JsonReader.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAddress.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Prefix for errors raised here: the key "ui/icon" gives "asset ui/icon: ". Errors from bundle
// reads are passed on without it.
std::string Where(const ResourceLocation& location) { return "asset " + location.PrimaryKey() + ": "; }

// Builds a new texture on each call, so two sprites decoded here from the same image do not share
// one.
Ref<Texture2D> DecodeTexture(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!bundle.Read(AssetDecoders::EntryPath(location.InternalId()), bytes, error)) return nullptr;
  Ref<Texture2D> texture(new Texture2D());
  if (!texture->LoadImage(bytes)) {
    error = Where(location) + "not a PNG or JPEG image";
    return nullptr;
  }
  texture->setName(location.PrimaryKey());
  return texture;
}

// The address is parsed before the image is read, so malformed sprite options fail without the
// cost of decoding a picture.
Ref<Object> DecodeSprite(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  SpriteAddress address;
  if (!SpriteAddress::Parse(location.InternalId(), address, error)) {
    error = Where(location) + error;
    return nullptr;
  }
  Ref<Texture2D> texture = DecodeTexture(location, bundle, error);
  if (!texture) return nullptr;
  // Without a rectangle in the address the sprite covers the whole texture: a 256 by 128 image
  // gives Rect(0, 0, 256, 128).
  const Rect rect = address.rect.value_or(Rect(0, 0, static_cast<float>(texture->width()),
                                               static_cast<float>(texture->height())));
  Ref<Sprite> sprite = Sprite::Create(texture, rect, address.pivot, address.pixelsPerUnit, address.border);
  if (!sprite) {
    error = Where(location) + "sprite rectangle outside the texture";
    return nullptr;
  }
  sprite->setName(location.PrimaryKey());
  return sprite;
}

Ref<Object> DecodeText(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!bundle.Read(AssetDecoders::EntryPath(location.InternalId()), bytes, error)) return nullptr;
  // Named after the file, as the script-pack loader matches name + ".bytes".
  std::string name = AssetDecoders::EntryPath(location.InternalId());
  // With no slash, find_last_of gives npos and adding 1 wraps to 0, which keeps the whole name.
  name = name.substr(name.find_last_of('/') + 1);
  // Cuts just the last extension: "a/init.lua.bytes" becomes "init.lua". The dot > 0 test keeps a
  // name such as ".bytes" from becoming empty.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return Ref<Object>(new TextAsset(name, std::move(bytes)));
}

Ref<Object> DecodeTemplate(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  std::string text;
  if (!bundle.ReadText(AssetDecoders::EntryPath(location.InternalId()), text, error)) return nullptr;
  // The loader gets this resolver's address, so the resolver is declared first and destroyed last.
  ContentAssetResolver resolver(bundle);
  DocumentLoader loader(TypeRegistry::Global(), &resolver);
  Ref<GameObject> root = loader.LoadTemplate(location.PrimaryKey(), text, &error);
  return root;
}

Ref<Object> DecodeDataAsset(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  std::string text;
  if (!bundle.ReadText(AssetDecoders::EntryPath(location.InternalId()), text, error)) return nullptr;
  ContentAssetResolver resolver(bundle);
  DocumentLoader loader(TypeRegistry::Global(), &resolver);
  Ref<DataAsset> asset = loader.LoadDataAsset(location.PrimaryKey(), text, &error);
  if (!asset) return nullptr;
  const TypeId wanted = location.ResourceType();
  // A document may hold a subclass of the catalog's type but not a base or unrelated class. With
  // kNoType there is nothing to compare against and the document's own type stands.
  if (wanted != kNoType && !TypeIds::IsA(asset->GetTypeId(), wanted)) {
    error = Where(location) + "document holds a " + std::string(TypeIds::NameOf(asset->GetTypeId())) +
            ", the catalog says " + location.ResourceTypeName();
    return nullptr;
  }
  return asset;
}

// Accepts exactly `count` numbers, integers included. On failure `out` may be partly written: [1,
// 2, "x", 4] stores 1 and 2 before returning false, so callers must ignore it then.
bool ReadNumbers(const nlohmann::json& value, float* out, std::size_t count) {
  if (!value.is_array() || value.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<float>();
  }
  return true;
}

// {"shader": name, "floats": {..}, "colors": {name: [r,g,b,a]}, "vectors": {name: [x,y,z,w]}}
Ref<Object> DecodeMaterial(const ResourceLocation& location, const ContentBundle& bundle, std::string& error) {
  std::string text;
  if (!bundle.ReadText(AssetDecoders::EntryPath(location.InternalId()), text, error)) return nullptr;
  nlohmann::json doc;
  std::string problem;
  // Excessive nesting keeps its own message; a document that fails to parse in another way is
  // caught by the shape check below.
  if (JsonReader::Parse(text, doc, problem) == JsonReader::Result::TooDeep) {
    error = Where(location) + "material: " + problem;
    return nullptr;
  }
  // The order matters: is_object comes before the key lookups because indexing a JSON array by
  // name throws, and contains comes before doc["shader"] because indexing would insert a missing
  // key.
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("shader") || !doc["shader"].is_string()) {
    error = Where(location) + "material: expected an object with a \"shader\" name";
    return nullptr;
  }
  Ref<Material> material(new Material(doc["shader"].get<std::string>()));
  material->setName(location.PrimaryKey());
  for (const char* table : {"floats", "colors", "vectors"}) {
    const auto found = doc.find(table);
    // Each table is optional, so a material with just a shader name is valid.
    if (found == doc.end()) continue;
    if (!found->is_object()) {
      error = Where(location) + "material: " + table + ": expected an object";
      return nullptr;
    }
    for (const auto& [name, value] : found->items()) {
      float v[4] = {};
      // Compared through string_view because == on two char pointers would compare addresses, not
      // text.
      if (std::string_view(table) == "floats" && value.is_number()) {
        material->SetFloat(name, value.get<float>());
      } else if (std::string_view(table) != "floats" && ReadNumbers(value, v, 4)) {
        if (std::string_view(table) == "colors") {
          material->SetColor(name, Color(v[0], v[1], v[2], v[3]));
        } else {
          material->SetVector(name, Vector4(v[0], v[1], v[2], v[3]));
        }
      } else {
        // One bad value rejects the whole material: a color [1, 0, 0] has three numbers instead of
        // four, so null is returned and the values already set are dropped with it.
        error = Where(location) + "material: " + table + "." + name + ": bad value";
        return nullptr;
      }
    }
  }
  return material;
}

}  // namespace

// The language runs the constructor once even if threads race to the first call. The table has no
// lock of its own, so later Register calls must not overlap with lookups.
AssetDecoders& AssetDecoders::instance() {
  static AssetDecoders decoders;
  return decoders;
}

AssetDecoders::AssetDecoders() {
  // Registering the type ids makes the names findable by catalog type.
  EnsureEngineTypesRegistered();
  TextAsset::StaticTypeId();
  GameObject::StaticTypeId();
  Material::StaticTypeId();
  SpriteAtlas::StaticTypeId();
  Register("TextAsset", DecodeText);
  Register("Texture2D", [](const ResourceLocation& l, const ContentBundle& b, std::string& e) -> Ref<Object> {
    return DecodeTexture(l, b, e);
  });
  Register("Sprite", DecodeSprite);
  Register("GameObject", DecodeTemplate);
  Register("Material", DecodeMaterial);
  // Templates, scenes, clips and controllers decode whether or not the game
  // registered the render, animation and audio types itself (a component
  // of an unknown type is skipped with a warning).
  EnsureRenderTypesRegistered();
  EnsureAudioTypesRegistered();
  EnsureAnimationTypesRegistered();
  Register("AudioClip", AudioClipDecoder::Decode);
  // Lookup is by exact name, with no walk up the class hierarchy, so each of these names needs its
  // own entry.
  for (const char* type : {"AnimationClip", "RuntimeAnimatorController", "AnimatorController", "AnimatorOverrideController"}) {
    Register(type, AnimationAssetDecoder::Decode);
  }
  Register("SpriteAtlas", SpriteAtlasDecoder::Decode);
}

// A second registration under the same name replaces the first, built-in decoders included.
void AssetDecoders::Register(std::string typeName, Decoder decoder) { decoders_[std::move(typeName)] = std::move(decoder); }

// Looks at the table alone: a data asset class without its own entry gives false although Decode
// can still load it.
bool AssetDecoders::Has(std::string_view typeName) const { return decoders_.find(typeName) != decoders_.end(); }

Ref<Object> AssetDecoders::Decode(const ResourceLocation& location, TypeId requested, const ContentBundle& bundle,
                                  std::string& error) const {
  std::string_view type = location.ResourceTypeName();
  // The one case where `requested` changes the outcome: a Texture2D location asked for as a Sprite
  // goes to the "Sprite" decoder. Other mismatches are not examined here.
  if (type == "Texture2D" && requested == Sprite::StaticTypeId()) type = "Sprite";
  // The table is searched before the class check, so a data asset class can be given a decoder of
  // its own.
  if (const auto found = decoders_.find(type); found != decoders_.end()) return found->second(location, bundle, error);
  const ClassInfo* cls = TypeRegistry::Global().FindClass(type);
  if (cls != nullptr && TypeIds::IsA(cls->type(), DataAsset::StaticTypeId())) {
    return DecodeDataAsset(location, bundle, error);
  }
  error = Where(location) + "no loader for type " + std::string(type);
  return nullptr;
}

std::string AssetDecoders::EntryPath(std::string_view internalId) {
  // Without a '#', find returns npos and substr keeps the whole id.
  return std::string(internalId.substr(0, internalId.find('#')));
}

}  // namespace engine
