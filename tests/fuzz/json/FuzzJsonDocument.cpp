// Feeds random text to the document loader as a scene, a template and a data
// asset of classes whose fields cover every value kind documents can set
// (records inside records, lists of lists, maps, references, assets, variants).
// A rejected document is fine; a crash, leak or sanitizer report is not.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/reflect/DataAsset.h"
#include "engine/reflect/DocumentLoader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace fuzz {

using namespace engine;

// Plain values with no overlap in meaning, registered without the extra argument that Marks gets.
enum class Shade { Dark = 0, Light = 1, Bright = 2 };
// Red and Blue occupy separate bits, so a value of 3 holds both although no enumerator has that
// number. RegisterTypes passes a trailing true for this enum only.
enum class Marks { None = 0, Red = 1, Blue = 2 };

// Registered with isRecord, unlike the other classes here. Because next and more refer to Link
// again, the type sets no limit on nesting: the input decides how deep a chain or tree goes.
class Link : public Object {
  ENGINE_OBJECT(Link, Object)

 public:
  Link() = default;
  int level = 0;
  std::string label;
  Ref<Link> next;
  std::vector<Ref<Link>> more;
};

// Declaring a member here is not enough to have it fuzzed: RegisterTypes lists each field by name,
// so a new one needs its own Field line there.
class Probe : public Behaviour {
  ENGINE_OBJECT(Probe, Behaviour)

 public:
  Probe() = default;
  bool on = false;
  int count = 0;
  std::int64_t big = 0;
  float speed = 0;
  double exact = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
  Shade shade = Shade::Dark;
  Marks marks = Marks::None;
  Vector2 flat;
  Vector3 offset;
  Vector4 quad;
  Vector2Int cell;
  Vector3Int block;
  Quaternion turn;
  Rect area;
  Color color;
  Color32 tint;
  Bounds box;
  std::vector<std::string> words;
  std::vector<std::vector<int>> grid;
  std::map<std::string, std::vector<int>> rows;
  // Integer keys complement the string keys of rows, so both key types are covered, here with
  // references as the values.
  std::unordered_map<int, Ref<Link>> linksById;
  Ref<Transform> target;
  Ref<GameObject> other;
  Ref<Probe> buddy;
  Ref<Object> icon;
  Ref<Link> chain;
  // The declared type does not fix what kind of value belongs here, unlike the typed fields above.
  Value anything;
};

// Target for the LoadDataAsset pass. It reuses Link lists, an asset reference and a Value outside
// any GameObject.
class Table : public DataAsset {
  ENGINE_OBJECT(Table, DataAsset)

 public:
  Table() = default;
  std::vector<Ref<Link>> links;
  Ref<Object> icon;
  Value anything;
};

class Asset : public Object {
  ENGINE_OBJECT(Asset, Object)

 public:
  Asset() = default;
};

// Hands out an asset for every address but those starting with "missing".
class Resolver : public AssetResolver {
 public:
  // The requested type is ignored, so a field wanting something else is still offered an Asset. An
  // empty address also succeeds, and asking twice for one address gives two separate objects.
  // "missing/a" gives null with the error set.
  Ref<Object> Resolve(std::string_view address, TypeId, std::string& error) override {
    if (address.starts_with("missing")) {
      error = "no asset";
      return nullptr;
    }
    return Ref<Object>(new Asset());
  }
};

// Engine types go first because the fields below use them, then Asset and Link ahead of the
// classes that refer to them. Seal follows the last registration, so new types belong above it.
void RegisterTypes() {
  EnsureEngineTypesRegistered();
  TypeRegistry& r = TypeRegistry::Global();
  r.Enum<Shade>("Fuzz", "Shade", {{"Dark", 0}, {"Light", 1}, {"Bright", 2}});
  r.Enum<Marks>("Fuzz", "Marks", {{"None", 0}, {"Red", 1}, {"Blue", 2}}, true);
  r.Class<Asset>("Fuzz", "Asset");
  r.Class<Link>("Fuzz", "Link", {.isRecord = true})
      .Field<&Link::level>("level", {.serialized = true})
      .Field<&Link::label>("label", {.serialized = true})
      .Field<&Link::next>("next", {.serialized = true})
      .Field<&Link::more>("more", {.serialized = true});
  r.Class<Probe>("Fuzz", "Probe")
      .Field<&Probe::on>("on", {.serialized = true})
      .Field<&Probe::count>("count", {.serialized = true})
      .Field<&Probe::big>("big", {.serialized = true})
      .Field<&Probe::speed>("speed", {.serialized = true})
      .Field<&Probe::exact>("exact", {.serialized = true})
      .Field<&Probe::text>("text", {.serialized = true})
      .Field<&Probe::bytes>("bytes", {.serialized = true})
      .Field<&Probe::shade>("shade", {.serialized = true})
      .Field<&Probe::marks>("marks", {.serialized = true})
      .Field<&Probe::flat>("flat", {.serialized = true})
      .Field<&Probe::offset>("offset", {.serialized = true})
      .Field<&Probe::quad>("quad", {.serialized = true})
      .Field<&Probe::cell>("cell", {.serialized = true})
      .Field<&Probe::block>("block", {.serialized = true})
      .Field<&Probe::turn>("turn", {.serialized = true})
      .Field<&Probe::area>("area", {.serialized = true})
      .Field<&Probe::color>("color", {.serialized = true})
      .Field<&Probe::tint>("tint", {.serialized = true})
      .Field<&Probe::box>("box", {.serialized = true})
      .Field<&Probe::words>("words", {.serialized = true})
      .Field<&Probe::grid>("grid", {.serialized = true})
      .Field<&Probe::rows>("rows", {.serialized = true})
      .Field<&Probe::linksById>("linksById", {.serialized = true})
      .Field<&Probe::target>("target", {.serialized = true})
      .Field<&Probe::other>("other", {.serialized = true})
      .Field<&Probe::buddy>("buddy", {.serialized = true})
      .Field<&Probe::icon>("icon", {.serialized = true})
      .Field<&Probe::chain>("chain", {.serialized = true})
      .Field<&Probe::anything>("anything", {.serialized = true});
  r.Class<Table>("Fuzz", "Table")
      .Field<&Table::links>("links", {.serialized = true})
      .Field<&Table::icon>("icon", {.serialized = true})
      .Field<&Table::anything>("anything", {.serialized = true});
  r.Seal();
}

}  // namespace fuzz

// libFuzzer calls this once before the first input, so the types are registered a single time per
// process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetConsoleOutput(false);
  fuzz::RegisterTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Declared before the loader, which is given its address, so it is destroyed after the loader.
  fuzz::Resolver resolver;
  engine::DocumentLoader loader(engine::TypeRegistry::Global(), &resolver);
  std::string error;
  std::vector<engine::Ref<engine::GameObject>> roots;
  // Each pass gets the same text and runs whether or not the previous one accepted it. Built roots
  // are destroyed explicitly here, before the next pass starts.
  if (loader.BuildSceneRoots("fuzz", text, roots, &error)) {
    for (const auto& root : roots) engine::Object::DestroyImmediate(root.get());
  }
  if (engine::Ref<engine::GameObject> tree = loader.LoadTemplate("fuzz", text, &error)) {
    engine::Object::DestroyImmediate(tree.get());
  }
  // No explicit destroy here: the reference is held until the function returns, so it is released
  // after Shutdown, as are the references in roots.
  engine::Ref<engine::DataAsset> asset = loader.LoadDataAsset("fuzz", text, &error);
  (void)asset;
  // Runs after every input, while registration happens once, so the registered types must outlive
  // this call for the next input to load.
  engine::Runtime::Shutdown();
  return 0;
}
