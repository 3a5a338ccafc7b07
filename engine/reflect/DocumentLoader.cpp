/*
 * Turns JSON text into object trees or data assets in passes, so that a bad document is found
 * before anything is created. For trees, Plan copies structure, ids and plain values into
 * ObjectPlan records, and Run then checks the component fields, builds the objects, sets the
 * fields and applies the active flags. The passes share one DocumentContext, whose id table is
 * filled by Plan and bound to real objects by Build, and whose building flag separates checking
 * from writing. Data assets have no tree, so LoadDataAsset runs the check and the write itself.
 */
#include "engine/reflect/DocumentLoader.h"

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/core/ObjectPool.h"
#include "engine/core/JsonReader.h"
#include "engine/core/LayerMask.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TagManager.h"
#include "engine/core/Transform.h"
#include "engine/reflect/JsonFieldReader.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

// Plans stay where they were first placed (vectors sized before they are
// filled), so the paths of their children can point at their own.
struct ComponentPlan {
  JsonPath path;
  const ClassInfo* cls = nullptr;  // null: unknown type, skipped
  std::optional<bool> enabled;
  std::optional<std::int64_t> id;
  // Points into the parsed document, so the json value must outlive the plan; the loaders keep
  // both as locals until Run has returned.
  const json* fields = nullptr;
  Component* built = nullptr;
};

struct ObjectPlan {
  JsonPath path;
  // Kept in the plan and not as locals of Plan, because the paths of components and children refer
  // back to these two and are still needed for error messages in the later passes.
  JsonPath componentsPath;
  JsonPath childrenPath;
  std::string name = GameObject::kDefaultName;
  bool active = true;
  int layer = 0;
  std::optional<std::string> tag;
  std::optional<std::int64_t> id;
  std::optional<std::int64_t> transformId;
  std::optional<Vector3> localPosition;
  std::optional<Quaternion> localRotation;
  std::optional<Vector3> localScale;
  std::vector<ComponentPlan> components;
  std::vector<ObjectPlan> children;
  GameObject* built = nullptr;
};

// Reads, checks and builds one document's object trees.
class TreeBuilder {
 public:
  TreeBuilder(const TypeRegistry& registry, AssetResolver* resolver, std::string prefix)
      : prefix_(std::move(prefix)), fields_(context_) {
    context_.registry = &registry;
    context_.resolver = resolver;
  }

  const std::string& prefix() const { return prefix_; }
  DocumentContext& context() { return context_; }
  JsonFieldReader& fields() { return fields_; }

  // Adds the document prefix, so callers pass text that starts at the JSON path. It returns false
  // so that a check can end with "return Fail(...)".
  bool Fail(std::string error) {
    error_ = prefix_ + error;
    return false;
  }
  const std::string& error() const { return error_; }

  // Unknown keys are errors, so a misspelt "postion" is reported and not silently ignored.
  bool CheckKeys(const json& node, const JsonPath& path, std::initializer_list<std::string_view> keys) {
    if (!node.is_object()) return Fail(Expected(path, "object", node));
    if (const std::string* key = UnknownKey(node, keys)) return Fail(path.Key(*key).str() + ": unknown key");
    return true;
  }

  // Objects, transforms and components share one id table, so an id must be unique across the
  // whole document: 5 on an object and 5 on its own transform is refused. A missing id is fine and
  // leaves the optional empty. The target's object pointer stays null until Build fills it in.
  bool ReadId(const json& node, const JsonPath& path, TypeId type, std::optional<std::int64_t>& id) {
    auto it = node.find("id");
    if (it == node.end()) return true;
    if (!it->is_number_integer()) return Fail(Expected(path.Key("id"), "integer", *it));
    id = it->get<std::int64_t>();
    auto [slot, inserted] = context_.ids.emplace(*id, DocumentContext::Target{type, nullptr, false});
    if (!inserted) return Fail(path.Key("id").str() + ": id " + std::to_string(*id) + " is used twice");
    (void)slot;
    return true;
  }

  // Pass 1: structure, ids, plain values.
  bool Plan(const json& node, const JsonPath& path, ObjectPlan& plan) {
    plan.path = path;
    if (!CheckKeys(node, path, {"id", "name", "active", "layer", "tag", "transform", "components", "children"}))
      return false;
    if (!ReadId(node, path, GameObject::StaticTypeId(), plan.id)) return false;
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) return Fail(Expected(path.Key("name"), "string", *it));
      plan.name = it->get<std::string>();
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) return Fail(Expected(path.Key("active"), "boolean", *it));
      plan.active = it->get<bool>();
    }
    // A layer is given by name or by number. Names go through LayerMask, where a negative result
    // means unknown; numbers must lie in 0 to 31, so 31 passes and 32 is refused.
    if (auto it = node.find("layer"); it != node.end()) {
      if (it->is_string()) {
        plan.layer = LayerMask::NameToLayer(it->get_ref<const std::string&>());
        if (plan.layer < 0) return Fail(path.Key("layer").str() + ": unknown layer \"" + it->get<std::string>() + "\"");
      } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0 && it->get<std::int64_t>() < 32) {
        plan.layer = it->get<int>();
      } else {
        return Fail(Expected(path.Key("layer"), "layer name or number 0 to 31", *it));
      }
    }
    if (auto it = node.find("tag"); it != node.end()) {
      if (!it->is_string()) return Fail(Expected(path.Key("tag"), "string", *it));
      // Tags are checked here so that setTag in Build only meets names the TagManager knows.
      if (TagManager::IndexOf(it->get_ref<const std::string&>()) < 0)
        return Fail(path.Key("tag").str() + ": unknown tag \"" + it->get<std::string>() + "\"");
      plan.tag = it->get<std::string>();
    }
    if (auto it = node.find("transform"); it != node.end()) {
      const JsonPath tp = path.Key("transform");
      if (!CheckKeys(*it, tp, {"id", "localPosition", "localRotation", "localScale"})) return false;
      // The transform has an id of its own, apart from its object's, so a field can refer to
      // either one.
      if (!ReadId(*it, tp, Transform::StaticTypeId(), plan.transformId)) return false;
      if (!ReadMath(*it, tp, "localPosition", ValueKind::Vector3, plan.localPosition)) return false;
      if (!ReadMath(*it, tp, "localRotation", ValueKind::Quaternion, plan.localRotation)) return false;
      if (!ReadMath(*it, tp, "localScale", ValueKind::Vector3, plan.localScale)) return false;
    }
    if (auto it = node.find("components"); it != node.end()) {
      plan.componentsPath = plan.path.Key("components");
      if (!it->is_array()) return Fail(Expected(plan.componentsPath, "array", *it));
      // Reserving the full count keeps emplace_back from moving plans that are already filled.
      plan.components.reserve(it->size());
      for (std::size_t i = 0; i < it->size(); ++i) {
        plan.components.emplace_back();
        if (!PlanComponent((*it)[i], plan.componentsPath.Index(i), plan.components.back())) return false;
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      plan.childrenPath = plan.path.Key("children");
      if (!it->is_array()) return Fail(Expected(plan.childrenPath, "array", *it));
      // All children get their final address before the recursion starts, because each child's
      // nested paths refer into that child's plan. Growing this vector later would leave them
      // dangling.
      plan.children.resize(it->size());
      for (std::size_t i = 0; i < it->size(); ++i) {
        if (!Plan((*it)[i], plan.childrenPath.Index(i), plan.children[i])) return false;
      }
    }
    return true;
  }

  // An absent key leaves the optional empty, and Build then keeps the transform's default for it.
  // T must be the C++ type that belongs to kind, since the converted value is dereferenced as T
  // without a further test.
  template <class T>
  bool ReadMath(const json& node, const JsonPath& path, const char* key, ValueKind kind, std::optional<T>& out) {
    auto it = node.find(key);
    if (it == node.end()) return true;
    Value v;
    std::string error;
    if (!fields_.Convert(*it, ValueType::Of(kind), path.Key(key), v, error)) return Fail(error);
    out = *v.Get<T>();
    return true;
  }

  // The type is resolved before the id, because the id table records the class that references are
  // checked against. An unknown type is not an error: its id, enabled and fields entries are still
  // checked for shape, and the null cls makes the later passes step over it.
  bool PlanComponent(const json& node, const JsonPath& path, ComponentPlan& plan) {
    plan.path = path;
    if (!CheckKeys(node, path, {"id", "type", "enabled", "fields"})) return false;
    auto type = node.find("type");
    if (type == node.end()) return Fail(path.str() + ": missing key \"type\"");
    if (!type->is_string()) return Fail(Expected(path.Key("type"), "component type name", *type));
    const std::string& typeName = type->get_ref<const std::string&>();
    plan.cls = context_.registry->FindClass(typeName);
    if (plan.cls != nullptr && !TypeIds::IsA(plan.cls->type(), Component::StaticTypeId()))
      return Fail(path.Key("type").str() + ": " + plan.cls->name() + " is not a component");
    if (plan.cls != nullptr && plan.cls->type() == Transform::StaticTypeId())
      return Fail(path.Key("type").str() + ": the transform is given by the object's \"transform\" key");
    if (plan.cls != nullptr && !plan.cls->canCreate())
      return Fail(path.Key("type").str() + ": " + plan.cls->name() + " cannot be created");
    if (plan.cls == nullptr) {
      Debug::LogWarning(prefix_ + path.str() + ": unknown component type \"" + typeName + "\", skipped");
    }
    std::optional<std::int64_t> id;
    // An unknown component still claims its id, under the Component base type, so that a duplicate
    // is caught and references to it find an entry marked as skipped.
    if (!ReadId(node, path, plan.cls != nullptr ? plan.cls->type() : Component::StaticTypeId(), id)) return false;
    if (id && plan.cls == nullptr) context_.ids[*id].skipped = true;
    plan.id = id;
    if (auto it = node.find("enabled"); it != node.end()) {
      if (!it->is_boolean()) return Fail(Expected(path.Key("enabled"), "boolean", *it));
      // Build casts to Behaviour on the strength of this check, so it must stay in step with the
      // setEnabled call there.
      if (plan.cls != nullptr && !TypeIds::IsA(plan.cls->type(), Behaviour::StaticTypeId()))
        return Fail(path.Key("enabled").str() + ": " + plan.cls->name() + " cannot be disabled");
      plan.enabled = it->get<bool>();
    }
    if (auto it = node.find("fields"); it != node.end()) {
      if (!it->is_object()) return Fail(Expected(path.Key("fields"), "object of fields", *it));
      plan.fields = &*it;
    }
    return true;
  }

  // Pass 2 (checking) and 4 (building): the components' fields.
  bool ApplyFields(ObjectPlan& plan) {
    for (ComponentPlan& c : plan.components) {
      if (c.cls == nullptr || c.fields == nullptr) continue;
      std::string error;
      // In the checking pass built is still null, so the values are converted and checked with no
      // object to receive them; in the building pass the same call writes to the component.
      if (!fields_.ApplyFields(*c.fields, *c.cls, c.built, c.path.Key("fields"), error)) return Fail(error);
      c.cls->NotifyAfterDeserialize(c.built);
    }
    for (ObjectPlan& child : plan.children) {
      if (!ApplyFields(child)) return false;
    }
    return true;
  }

  // Pass 3: objects and components, detached; binds ids.
  Ref<GameObject> Build(ObjectPlan& plan, GameObject* parent) {
    ObjectPool::KeepTogether together;
    Ref<GameObject> object = GameObject::CreateDetached(plan.name);
    plan.built = object.get();
    // The parent is set before the local values, and with false the local values are not
    // recomputed to hold a world position. The document's position, rotation and scale are
    // therefore relative to the parent.
    if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
    object->setLayer(plan.layer);
    if (plan.tag) object->setTag(*plan.tag);
    Transform* t = object->transform();
    if (plan.localPosition) t->setLocalPosition(*plan.localPosition);
    if (plan.localRotation) t->setLocalRotation(*plan.localRotation);
    if (plan.localScale) t->setLocalScale(*plan.localScale);
    // The entry was made by ReadId during planning; binding it here lets the building pass turn
    // the id into this object.
    if (plan.id) context_.ids[*plan.id].object = object.get();
    if (plan.transformId) context_.ids[*plan.transformId].object = t;
    for (ComponentPlan& c : plan.components) {
      if (c.cls == nullptr) continue;
      Ref<Object> made = c.cls->Create();
      Ref<Component> component = made.Cast<Component>();
      c.built = object->AddComponent(component);
      if (c.enabled) static_cast<Behaviour*>(c.built)->setEnabled(*c.enabled);
      if (c.id) context_.ids[*c.id].object = c.built;
    }
    // The returned reference is dropped, so a child depends on its parent link to stay alive. Only
    // the roots are held by the caller.
    for (ObjectPlan& child : plan.children) Build(child, object.get());
    return object;
  }

  // Active flags last, so that building never runs into inactive-parent rules.
  static void ApplyActive(ObjectPlan& plan) {
    // Goes depth first, so a child is switched off while its parents are still active.
    for (ObjectPlan& child : plan.children) ApplyActive(child);
    if (!plan.active) plan.built->SetActive(false);
  }

  // Runs every pass over `plans`; on success the built roots are returned.
  bool Run(std::vector<ObjectPlan>& plans, std::vector<Ref<GameObject>>& roots) {
    // Every plan must have been through Plan before this loop. Fields may name ids that come later
    // in the document or under another root, and the table has to hold all of them.
    for (ObjectPlan& p : plans) {
      if (!ApplyFields(p)) return false;  // checking pass: nothing exists yet
    }
    context_.building = true;
    // All roots are built before any field is set, so a component under objects[0] can refer to
    // one under objects[1].
    for (ObjectPlan& p : plans) roots.push_back(Build(p, nullptr));
    for (ObjectPlan& p : plans) {
      if (!ApplyFields(p)) {
        // Cannot happen after a clean check; drop what was built.
        for (auto& r : roots) Object::DestroyImmediate(r.get());
        roots.clear();
        return false;
      }
    }
    for (ObjectPlan& p : plans) ApplyActive(p);
    return true;
  }

 private:
  std::string prefix_;
  std::string error_;
  DocumentContext context_;
  JsonFieldReader fields_;
};

// The document's own level: its keys read "name", "objects[0]", ...
const JsonPath kDocument;

bool Parse(std::string_view text, const std::string& prefix, json& out, std::string* error) {
  std::string problem;
  if (JsonReader::Parse(text, out, problem) == JsonReader::Result::Ok) return true;
  if (error != nullptr) *error = prefix + problem;
  return false;
}

// Prefix("scene", "Main") gives scene "Main": followed by a space, ready for a path or message to
// be appended.
std::string Prefix(const char* kind, std::string_view name) {
  return std::string(kind) + " \"" + std::string(name) + "\": ";
}

// Callers that do not want the text may pass null. It is used before a comma, as in "return
// SetError(...), false", to report and return in one statement.
void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

}  // namespace

bool DocumentLoader::BuildSceneRoots(std::string_view name, std::string_view text,
                                     std::vector<Ref<GameObject>>& roots, std::string* error) {
  TreeBuilder b(registry_, resolver_, Prefix("scene", name));
  json doc;
  if (!Parse(text, b.prefix(), doc, error)) return false;
  if (!b.CheckKeys(doc, kDocument, {"name", "objects"})) return SetError(error, b.error()), false;
  // The document's name is checked for its type only; messages use the name the caller passed in.
  if (auto n = doc.find("name"); n != doc.end() && !n->is_string())
    return SetError(error, b.prefix() + Expected(kDocument.Key("name"), "string", *n)), false;
  auto objects = doc.find("objects");
  if (objects == doc.end()) return SetError(error, b.prefix() + "missing key \"objects\""), false;
  if (!objects->is_array()) return SetError(error, b.prefix() + Expected(kDocument.Key("objects"), "array", *objects)), false;
  const JsonPath objectsPath = kDocument.Key("objects");
  // Sized once and never grown, for the same reason as the child vectors in Plan.
  std::vector<ObjectPlan> plans(objects->size());
  for (std::size_t i = 0; i < objects->size(); ++i) {
    if (!b.Plan((*objects)[i], objectsPath.Index(i), plans[i])) return SetError(error, b.error()), false;
  }
  // Collected apart from the caller's list, because Run clears the list it is given on failure and
  // the caller's may already hold other trees.
  std::vector<Ref<GameObject>> built;
  if (!b.Run(plans, built)) return SetError(error, b.error()), false;
  roots.insert(roots.end(), built.begin(), built.end());
  return true;
}

bool DocumentLoader::LoadScene(std::string_view name, std::string_view text, Scene scene, std::string* error) {
  std::vector<Ref<GameObject>> roots;
  // The target scene is not touched until every root has been built, so a failed load leaves it as
  // it was.
  if (!BuildSceneRoots(name, text, roots, error)) return false;
  for (const Ref<GameObject>& root : roots) SceneManager::Adopt(root.get(), scene);
  return true;
}

Ref<GameObject> DocumentLoader::LoadTemplate(std::string_view name, std::string_view text, std::string* error) {
  TreeBuilder b(registry_, resolver_, Prefix("template", name));
  json doc;
  if (!Parse(text, b.prefix(), doc, error)) return nullptr;
  if (!b.CheckKeys(doc, kDocument, {"name", "root"})) return SetError(error, b.error()), nullptr;
  auto root = doc.find("root");
  if (root == doc.end()) return SetError(error, b.prefix() + "missing key \"root\""), nullptr;
  std::vector<ObjectPlan> plans(1);
  if (!b.Plan(*root, kDocument.Key("root"), plans[0])) return SetError(error, b.error()), nullptr;
  std::vector<Ref<GameObject>> built;
  if (!b.Run(plans, built)) return SetError(error, b.error()), nullptr;
  // One plan went in, so a successful Run has left exactly one root here.
  return built.front();
}

Ref<DataAsset> DocumentLoader::LoadDataAsset(std::string_view name, std::string_view text, std::string* error) {
  TreeBuilder b(registry_, resolver_, Prefix("data asset", name));
  json doc;
  if (!Parse(text, b.prefix(), doc, error)) return nullptr;
  if (!b.CheckKeys(doc, kDocument, {"name", "type", "fields"})) return SetError(error, b.error()), nullptr;
  auto type = doc.find("type");
  if (type == doc.end()) return SetError(error, b.prefix() + "missing key \"type\""), nullptr;
  if (!type->is_string()) return SetError(error, b.prefix() + Expected(kDocument.Key("type"), "class name", *type)), nullptr;
  const ClassInfo* cls = registry_.FindClass(type->get_ref<const std::string&>());
  // An unknown name, a class not derived from DataAsset and one that cannot be created all give
  // the same error.
  if (cls == nullptr || !TypeIds::IsA(cls->type(), DataAsset::StaticTypeId()) || !cls->canCreate())
    return SetError(error, b.prefix() + "type: \"" + type->get<std::string>() + "\" is not a registered data asset class"),
           nullptr;
  // A missing "fields" key reads as an empty object. It is static because f is a reference and
  // must not bind to a temporary.
  static const json kNoFields = json::object();
  auto fields = doc.find("fields");
  const json& f = fields != doc.end() ? *fields : kNoFields;
  std::string why;
  // The null target makes this the checking pass, as for components. The asset is created only
  // after it succeeds, and the same fields are then applied again with the building flag set.
  if (!b.fields().ApplyFields(f, *cls, nullptr, kDocument.Key("fields"), why)) return SetError(error, b.prefix() + why), nullptr;
  b.context().building = true;
  Ref<DataAsset> asset = cls->Create().Cast<DataAsset>();
  // The caller's name is the fallback; a "name" key in the document wins over it.
  std::string assetName = name.empty() ? std::string() : std::string(name);
  if (auto n = doc.find("name"); n != doc.end()) {
    if (!n->is_string()) return SetError(error, b.prefix() + Expected(kDocument.Key("name"), "string", *n)), nullptr;
    assetName = n->get<std::string>();
  }
  asset->setName(assetName);
  if (!b.fields().ApplyFields(f, *cls, asset.get(), kDocument.Key("fields"), why)) return SetError(error, b.prefix() + why), nullptr;
  cls->NotifyAfterDeserialize(asset.get());
  // Runs last, so the hook sees the asset with its name and fields set.
  asset->OnAfterLoad();
  return asset;
}

}  // namespace engine
