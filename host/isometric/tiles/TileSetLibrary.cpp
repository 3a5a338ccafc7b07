/*
 * Turns addresses into shared, cached objects by letting document loaders call back into the
 * library. Load raises loading_, asks Resolve for the set and then runs FillPending, whose loaders
 * use this library as their resolver, so references inside a document return to Resolve and may
 * queue further sets. Three maps keep finished sets, families and templates under normalised
 * addresses, and three lists note what the running load added. If a step fails, ForgetThisLoad
 * uses those lists to undo the additions before Load clears them.
 */
#include "host/isometric/tiles/TileSetLibrary.h"

#include <optional>
#include <utility>

#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "host/isometric/tiles/IsoTile.h"

namespace Velmora::Isometric {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

TileSetLibrary::TileSetLibrary(std::string folder, const engine::TypeRegistry& registry)
    : folder_(std::move(folder)), registry_(registry), sprites_(folder_) {}

TileSetLibrary::~TileSetLibrary() = default;

engine::Ref<TileSetSprites> TileSetLibrary::Load(std::string_view address, std::string* error) {
  std::string why;
  ++loading_;
  // With loading_ already above zero, Resolve takes its shell branch instead of calling Load
  // again. A set loaded earlier comes straight from sets_, and FillPending then finds an empty
  // queue and succeeds at once.
  engine::Ref<engine::Object> found = Resolve(address, TileSetSprites::StaticTypeId(), why);
  const bool ok = found != nullptr && FillPending(why);
  --loading_;
  // This has to come before the three clears below, because the lists are what tells it which map
  // entries to erase.
  if (!ok) ForgetThisLoad();
  setsThisLoad_.clear();
  familiesThisLoad_.clear();
  templatesThisLoad_.clear();
  if (!ok) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  return found.Cast<TileSetSprites>();
}

engine::Ref<engine::Object> TileSetLibrary::Resolve(std::string_view address, engine::TypeId expected,
                                                    std::string& error) {
  // The maps are keyed by the normalised address, so two spellings of one path reach the same
  // object.
  const std::string key = engine::Path::Normalize(address);
  if (engine::TypeIds::IsA(expected, TileSetSprites::StaticTypeId())) {
    // The set found here may still be an unfilled shell, and that is what ends a cycle: when
    // water's document names grass, grass is already in sets_ and is not queued a second time.
    if (auto it = sets_.find(key); it != sets_.end()) return engine::Ref<engine::Object>(it->second);
    // Asked by a scene or another loader rather than by one of our own
    // documents: load the set and everything it reaches now.
    if (loading_ == 0) return engine::Ref<engine::Object>(Load(address, &error));
    // Hand out a shell now; its document is read once the current one is done.
    engine::Ref<TileSetSprites> shell = engine::MakeRef<TileSetSprites>();
    shell->setName(engine::Path::GetFileNameWithoutExtension(key));
    // The shell enters sets_ before its document is read. If it were added later, a document
    // referring back to this address would create a second object for it.
    sets_.emplace(key, shell);
    pending_.push_back(key);
    setsThisLoad_.push_back(key);
    return engine::Ref<engine::Object>(shell);
  }
  if (engine::TypeIds::IsA(expected, SubTileSet::StaticTypeId())) return LoadFamily(key, error);
  if (engine::TypeIds::IsA(expected, IsoTile::StaticTypeId())) return LoadPreparedTile(key, error);
  return sprites_.Resolve(address, expected, error);
}

// Fails with a message when the address does not resolve inside the folder or the file does not
// exist. The content is not checked here, so an empty or malformed file is left to the loader.
bool TileSetLibrary::ReadDocument(std::string_view address, std::string& text, std::string& error) const {
  const std::optional<std::string> file = engine::Path::SafeJoin(folder_, address);
  if (!file) {
    error = "address " + Quoted(address) + " is not a file name inside the tile-set folder";
    return false;
  }
  if (!engine::File::Exists(*file)) {
    error = "no file at " + Quoted(address);
    return false;
  }
  text = engine::File::ReadAllText(*file);
  return true;
}

engine::Ref<engine::Object> TileSetLibrary::LoadFamily(std::string_view address, std::string& error) {
  const std::string key(address);
  if (auto it = families_.find(key); it != families_.end()) return engine::Ref<engine::Object>(it->second);
  std::string text;
  if (!ReadDocument(address, text, error)) return nullptr;
  engine::DocumentLoader loader(registry_, this);
  // Passing this library as resolver sends the family's own references through Resolve. During a
  // Load, a tile set named here comes back as a shell and its document waits in pending_.
  engine::Ref<SubTileSet> family = loader.LoadDataAsset(address, text, &error).Cast<SubTileSet>();
  if (family == nullptr) {
    if (error.empty()) error = Quoted(address) + " is not a SubTileSet document";
    return nullptr;
  }
  // A name equal to the address is replaced by the file stem, so "edges/shore.json" becomes
  // "shore". A different name is kept.
  if (family->name() == key) family->setName(engine::Path::GetFileNameWithoutExtension(key));
  families_.emplace(key, family);
  familiesThisLoad_.push_back(key);
  return engine::Ref<engine::Object>(family);
}

engine::Ref<engine::Object> TileSetLibrary::LoadPreparedTile(std::string_view address, std::string& error) {
  const std::string key(address);
  auto it = templates_.find(key);
  // The map holds the template's root object, and later requests return the IsoTile component of
  // that same root instead of building another one.
  if (it == templates_.end()) {
    std::string text;
    if (!ReadDocument(address, text, error)) return nullptr;
    engine::DocumentLoader loader(registry_, this);
    engine::Ref<engine::GameObject> root = loader.LoadTemplate(address, text, &error);
    if (root == nullptr) return nullptr;
    it = templates_.emplace(key, root).first;
    templatesThisLoad_.push_back(key);
  }
  IsoTile* tile = it->second->GetComponent<IsoTile>();
  if (tile == nullptr) {
    error = "template " + Quoted(address) + " has no IsoTile on its root";
    return nullptr;
  }
  return engine::Ref<engine::Object>(tile);
}

// Reads queued documents first in, first out until none are left; loading one may append more. For
// grass and water naming each other, the queue goes from grass to water to empty, because grass is
// already known by then. The loop ends because Resolve queues a key only when it first adds it to
// sets_.
bool TileSetLibrary::FillPending(std::string& error) {
  while (!pending_.empty()) {
    // The key is copied because pop_front destroys the string it came from.
    const std::string key = pending_.front();
    pending_.pop_front();
    std::string text;
    if (!ReadDocument(key, text, error)) return false;
    engine::DocumentLoader loader(registry_, this);
    engine::Ref<TileSetSprites> loaded = loader.LoadDataAsset(key, text, &error).Cast<TileSetSprites>();
    if (loaded == nullptr) {
      if (error.empty()) error = Quoted(key) + " is not a TileSetSprites document";
      return false;
    }
    TileSetSprites& shell = *sets_.at(key);
    // TakeOver overwrites the shell's name with the loaded one, so the stem that Resolve gave it
    // is saved first for the check below.
    const std::string stem = shell.name();
    shell.TakeOver(*loaded);
    if (shell.name() == key) shell.setName(stem);  // no "name" in the document
  }
  return true;
}

// Removes only the keys noted in the three lists, so sets completed by earlier loads stay cached.
// Clearing pending_ matters too: a leftover key would be read by the next Load, although its shell
// is no longer in sets_.
void TileSetLibrary::ForgetThisLoad() {
  // Families and tiles of a failed load may point at its half-filled shells.
  pending_.clear();
  for (const std::string& key : familiesThisLoad_) families_.erase(key);
  for (const std::string& key : templatesThisLoad_) templates_.erase(key);
  for (const std::string& key : setsThisLoad_) sets_.erase(key);
}

}  // namespace Velmora::Isometric
