/*
 * Creates one descriptor per registered class and enumeration, indexes them by type id, C++ key
 * and name, and links them together in a separate pass. AddClass and AddEnum hand back the
 * existing descriptor on a repeated call and clear sealed_ when they add a new one. Seal then
 * indexes the callback types, finds each class's base and has Resolve fill in what the member
 * types refer to. A member may therefore use an enumeration registered after it, as long as Seal
 * runs before the links are read.
 */
#include "engine/reflect/TypeRegistry.h"

#include "engine/reflect/DeadReferenceRelease.h"

namespace engine {

TypeRegistry& TypeRegistry::Global() {
  // The lambda runs once, when the first call initialises the static, so the order inside it holds
  // for the whole process.
  static TypeRegistry* registry = [] {
    // Objects of registered classes exist only once the registry does.
    DeadReferenceRelease::Install();
    return new TypeRegistry();  // outlives static destructors
  }();
  return *registry;
}

void TypeRegistry::NoteModule(const std::string& modulePath) {
  for (const std::string& m : modules_) {
    if (m == modulePath) return;
  }
  modules_.push_back(modulePath);
}

// For a type id already present, the path, name and options of the later call are dropped and the
// first ClassInfo is returned.
ClassInfo& TypeRegistry::AddClass(TypeId type, std::string modulePath, std::string name,
                                  ClassOptions options) {
  // Ids index the vector directly: id 5 on an empty vector makes six slots, the unused ones null.
  // Growth moves only the unique_ptrs, so the raw ClassInfo pointers kept in the other containers
  // stay valid.
  if (type >= classesById_.size()) classesById_.resize(type + 1);
  if (classesById_[type] != nullptr) return *classesById_[type];  // registration continued
  sealed_ = false;
  auto info = std::make_unique<ClassInfo>(type, std::move(modulePath), std::move(name), std::move(options));
  ClassInfo* raw = info.get();
  classesById_[type] = std::move(info);
  classOrder_.push_back(raw);
  NoteModule(raw->modulePath());
  classesByFullName_.emplace(raw->fullName(), raw);
  auto [it, inserted] = classesByShortName_.emplace(raw->name(), raw);
  // The entry is nulled, not erased, so that a third class of the same short name still finds the
  // key taken and cannot claim the name for itself.
  if (!inserted) it->second = nullptr;
  return *raw;
}

EnumInfo& TypeRegistry::AddEnum(const void* cppKey, std::string modulePath, std::string name,
                                std::vector<EnumInfo::Entry> entries, bool isFlags, std::string doc,
                                ClassInfo* owner) {
  auto found = enumsByKey_.find(cppKey);
  // The map holds const pointers, but the object was created non-const below, so casting the const
  // away is well defined. The entries passed by a repeated call are ignored.
  if (found != enumsByKey_.end()) return const_cast<EnumInfo&>(*found->second);
  sealed_ = false;
  auto info = std::make_unique<EnumInfo>(std::move(modulePath), std::move(name), cppKey, std::move(entries),
                                         isFlags, std::move(doc));
  EnumInfo* raw = info.get();
  // A nested enumeration needs no NoteModule call, because AddClass has already noted its owner's
  // module.
  if (owner != nullptr) {
    raw->SetOwner(owner);
    owner->enums_.push_back(raw);
  } else {
    NoteModule(raw->modulePath());
  }
  enumStore_.push_back(std::move(info));
  enumOrder_.push_back(raw);
  enumsByName_.emplace(raw->fullName(), raw);
  enumsByKey_.emplace(cppKey, raw);
  return *raw;
}

void TypeRegistry::Resolve(ValueType& type, const std::string& where,
                           std::vector<std::string>& problems) const {
  const ValueKind kind = type.ScalarKind();
  // Descriptors already filled are skipped, which keeps repeated Seal calls cheap. An enumeration
  // still missing stays null and is reported again next time.
  if (kind == ValueKind::Enum && type.enumInfo == nullptr) {
    type.enumInfo = FindEnumByKey(type.cppKey);
    if (type.enumInfo == nullptr) problems.push_back(where + ": uses an enumeration that is not registered");
  } else if (kind == ValueKind::Callback && type.callback == nullptr && type.cppKey != nullptr) {
    // Callback parameters do not need a registered type to be wrapped, so a
    // missing one is not a problem; the descriptor is for docs and binding tables.
    type.callback = FindCallbackByKey(type.cppKey);
  }
}

std::vector<std::string> TypeRegistry::Seal() {
  std::vector<std::string> problems;
  // This pass covers all classes before any type is resolved, so a member can use a callback type
  // declared by a later class. emplace keeps the first entry for a key, which also makes repeated
  // passes harmless.
  for (ClassInfo* info : classOrder_) {
    for (const auto& cb : info->callbackTypes_) callbacksByKey_.emplace(cb->cppKey_, cb.get());
  }
  for (ClassInfo* info : classOrder_) {
    // The base is searched afresh because a later batch may add a nearer one. If C derives from B
    // and B from A, with only A and C registered, C links to A; once B is registered, the next
    // Seal links C to B.
    info->base_ = nullptr;
    for (TypeId b = TypeIds::BaseOf(info->type()); b != kNoType; b = TypeIds::BaseOf(b)) {
      if (const ClassInfo* base = FindClass(b)) {
        info->base_ = base;
        break;
      }
    }
    for (auto& field : info->fields_) Resolve(field->type_, field->FullName(), problems);
    auto resolveMethod = [&](MethodInfo& m) {
      for (OverloadInfo& o : m.overloads_) {
        for (ParamInfo& p : o.params) Resolve(p.type, m.FullName(), problems);
        Resolve(o.result, m.FullName(), problems);
      }
    };
    for (auto& method : info->methods_) resolveMethod(*method);
    if (info->constructor_) resolveMethod(*info->constructor_);
    for (auto& cb : info->callbackTypes_) {
      for (ValueType& p : cb->params_) Resolve(p, cb->FullName(), problems);
      Resolve(cb->result_, cb->FullName(), problems);
    }
  }
  sealed_ = true;
  return problems;
}

const ClassInfo* TypeRegistry::FindClass(TypeId type) const noexcept {
  return type < classesById_.size() ? classesById_[type].get() : nullptr;
}

const ClassInfo* TypeRegistry::FindClassFor(TypeId type) const noexcept {
  for (; type != kNoType; type = TypeIds::BaseOf(type)) {
    if (const ClassInfo* info = FindClass(type)) return info;
  }
  return nullptr;
}

const ClassInfo* TypeRegistry::FindClass(std::string_view name) const {
  // A full name wins over a short one. An ambiguous short name is found with a stored nullptr, so
  // it gives the same result as an unknown name.
  if (auto it = classesByFullName_.find(name); it != classesByFullName_.end()) return it->second;
  if (auto it = classesByShortName_.find(name); it != classesByShortName_.end()) return it->second;
  return nullptr;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view fullName) const {
  auto it = enumsByName_.find(fullName);
  return it == enumsByName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnumByKey(const void* cppKey) const {
  auto it = enumsByKey_.find(cppKey);
  return it == enumsByKey_.end() ? nullptr : it->second;
}

const CallbackTypeInfo* TypeRegistry::FindCallbackByKey(const void* cppKey) const {
  auto it = callbacksByKey_.find(cppKey);
  return it == callbacksByKey_.end() ? nullptr : it->second;
}

}  // namespace engine
