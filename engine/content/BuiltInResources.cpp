/*
 * Finds a loose file by its stem and turns it into a texture, sprite or text asset. Load joins the
 * name to root(), lists the files with that stem and tries them until one can be read, decoded and
 * matched to the asked type. Nothing is kept between calls, so each one reads the disk again and
 * builds a new object.
 */
#include "engine/content/BuiltInResources.h"

#include "engine/content/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// A function-local static is built on first use, so SetRoot also works during static
// initialisation.
std::string& RootSetting() {
  static std::string root;
  return root;
}

bool IsImage(const std::string& extension) {
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

void BuiltInResources::SetRoot(std::string folder) { RootSetting() = std::move(folder); }

std::string BuiltInResources::root() {
  return RootSetting().empty() ? Application::dataPath() + "/Resources" : RootSetting();
}

Ref<Object> BuiltInResources::Load(std::string_view name, TypeId type) {
  const auto base = Path::SafeJoin(root(), name);
  if (!base) return nullptr;
  const std::string folder = Path::GetDirectoryName(*base);
  const std::string stem = Path::GetFileName(*base);
  if (!Directory::Exists(folder)) return nullptr;
  for (const std::string& file : Directory::GetFiles(folder, stem + ".*")) {
    // The pattern "server.*" can also match "server.old.json", whose stem is a different one.
    if (Path::GetFileNameWithoutExtension(file) != stem) continue;
    std::vector<std::uint8_t> bytes;
    if (!File::TryReadAllBytes(file, bytes)) continue;
    Ref<Object> object;
    if (IsImage(Path::GetExtension(file))) {
      Ref<Texture2D> texture(new Texture2D());
      if (!texture->LoadImage(bytes)) continue;
      texture->setName(stem);
      object = texture;
      if (type == Sprite::StaticTypeId()) {
        object = Sprite::Create(texture, Rect(0, 0, static_cast<float>(texture->width()),
                                              static_cast<float>(texture->height())),
                                Vector2(0.5f, 0.5f));
        if (object) object->setName(stem);
      }
    } else {
      object = Ref<Object>(new TextAsset(stem, std::move(bytes)));
    }
    // A sprite that could not be created or an object of the wrong type does not end the search;
    // the next extension gets its turn.
    if (object && (type == kNoType || TypeIds::IsA(object->GetTypeId(), type))) return object;
  }
  return nullptr;
}

}  // namespace engine
