/*
 * Stores what is registered about one class and answers lookups by name. Fields, methods and
 * callback types live in heap records owned by vectors, which keep declaration order; fields and
 * methods also get a raw pointer in a name map, so finding one needs no scan. Searches through the
 * bases follow base_, which is null until the registry is sealed, so before that they see only
 * this class's own members.
 */
#include "engine/reflect/ClassInfo.h"

namespace engine {

// The parameters are moved from, so fullName_ is built from the members modulePath_ and name_.
// That relies on both being declared before fullName_ in the class.
ClassInfo::ClassInfo(TypeId type, std::string modulePath, std::string name, ClassOptions options)
    : type_(type),
      modulePath_(std::move(modulePath)),
      name_(std::move(name)),
      fullName_(modulePath_.empty() ? name_ : modulePath_ + "." + name_),
      doc_(std::move(options.doc)),
      isStatic_(options.isStatic),
      isRecord_(options.isRecord) {}

const FieldInfo* ClassInfo::FindOwnField(std::string_view name) const {
  auto it = fieldsByName_.find(name);
  return it == fieldsByName_.end() ? nullptr : it->second;
}

const MethodInfo* ClassInfo::FindOwnMethod(std::string_view name) const {
  auto it = methodsByName_.find(name);
  return it == methodsByName_.end() ? nullptr : it->second;
}

const FieldInfo* ClassInfo::FindField(std::string_view name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->base_) {
    if (const FieldInfo* f = c->FindOwnField(name)) return f;
  }
  return nullptr;
}

// The nearest class with the name wins outright: overloads are not merged along the chain, so a
// derived method hides every base overload of that name.
const MethodInfo* ClassInfo::FindMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c != nullptr; c = c->base_) {
    if (const MethodInfo* m = c->FindOwnMethod(name)) return m;
  }
  return nullptr;
}

// A name serialised in both a base and a derived class appears twice. The vector is built anew on
// each call.
std::vector<const FieldInfo*> ClassInfo::SerializedFields() const {
  std::vector<const FieldInfo*> out;
  if (base_ != nullptr) out = base_->SerializedFields();
  for (const auto& f : fields_) {
    if (f->isSerialized()) out.push_back(f.get());
  }
  return out;
}

FieldInfo& ClassInfo::AddField(std::string name, const ValueType& type, GetterThunk getter, Thunk setter,
                               bool isStatic, bool isProperty, MemberOptions options) {
  auto field = std::make_unique<FieldInfo>();
  field->name_ = std::move(name);
  field->doc_ = std::move(options.doc);
  field->type_ = type;
  field->owner_ = this;
  field->getter_ = getter;
  field->setter_ = setter;
  // A serialised member must round-trip, so it needs both accessors.
  field->serialized_ = options.serialized && getter != nullptr && setter != nullptr && !isStatic;
  field->scriptVisible_ = options.scriptVisible;
  field->isStatic_ = isStatic;
  field->isProperty_ = isProperty;
  field->defaultValue_ = std::move(options.defaultValue);
  // Taken before the move below. The record keeps its address as fields_ grows, so the name map
  // and ClassBuilder, which adds the trusted accessors afterwards, can both use it.
  FieldInfo& ref = *field;
  // A repeated name redirects the lookup to the newest field, while fields_ keeps both.
  fieldsByName_[ref.name_] = &ref;
  fields_.push_back(std::move(field));
  return ref;
}

MethodInfo& ClassInfo::AddOverload(std::string name, OverloadInfo overload) {
  auto it = methodsByName_.find(name);
  if (it == methodsByName_.end()) {
    auto method = std::make_unique<MethodInfo>();
    method->name_ = std::move(name);
    method->owner_ = this;
    // The parameter was moved from above, so the key has to come from the record.
    it = methodsByName_.emplace(method->name_, method.get()).first;
    methods_.push_back(std::move(method));
  }
  it->second->overloads_.push_back(std::move(overload));
  return *it->second;
}

// Constructors stay out of methods_ and the name map, so FindMethod does not return them under
// "New".
MethodInfo& ClassInfo::AddConstructor(OverloadInfo overload) {
  if (!constructor_) {
    constructor_ = std::make_unique<MethodInfo>();
    constructor_->name_ = "New";
    constructor_->owner_ = this;
    constructor_->isConstructor_ = true;
  }
  constructor_->overloads_.push_back(std::move(overload));
  return *constructor_;
}

// Only the vector holds these: there is no name map, and a repeated name adds a second entry.
CallbackTypeInfo& ClassInfo::AddCallbackType(std::string name, std::vector<ValueType> params,
                                             ValueType result, const void* cppKey, std::string doc) {
  auto cb = std::make_unique<CallbackTypeInfo>();
  cb->name_ = std::move(name);
  cb->doc_ = std::move(doc);
  cb->owner_ = this;
  cb->params_ = std::move(params);
  cb->result_ = result;
  cb->cppKey_ = cppKey;
  CallbackTypeInfo& ref = *cb;
  callbackTypes_.push_back(std::move(cb));
  return ref;
}

std::string CallbackTypeInfo::FullName() const { return owner_->fullName() + "." + name_; }

}  // namespace engine
