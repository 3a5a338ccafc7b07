#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TypeIds.h"
#include "engine/reflect/CallbackTypeInfo.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/MethodInfo.h"
#include "engine/reflect/StringMap.h"

namespace engine {

struct ClassOptions {
  std::string doc{};
  // A static class (Time, Debug): only static members, never instantiated.
  bool isStatic = false;
  // A record class: a small Object-derived data holder (a node of a rule
  // tree, an entry of a data asset) that documents write inline and that
  // Instantiate copies along with its holder instead of sharing it.
  bool isRecord = false;
};

// Everything registered about one class. Built by ClassBuilder, read by the
// Lua binding, the document loader and Instantiate.
class ClassInfo {
 public:
  using Factory = Ref<Object> (*)();
  // Forwards to the object's SerializationNotices (set when the class has them).
  using Notice = void (*)(Object*);

  ClassInfo(TypeId type, std::string modulePath, std::string name, ClassOptions options);
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  TypeId type() const noexcept { return type_; }
  const std::string& name() const noexcept { return name_; }
  const std::string& modulePath() const noexcept { return modulePath_; }
  // "Velmora.Isometric.IsometricMovement"; just the name for the top module.
  const std::string& fullName() const noexcept { return fullName_; }
  const std::string& doc() const noexcept { return doc_; }
  bool isStatic() const noexcept { return isStatic_; }
  bool isRecord() const noexcept { return isRecord_; }
  // Nearest registered base class (set when the registry is sealed).
  const ClassInfo* base() const noexcept { return base_; }
  bool IsA(const ClassInfo& other) const noexcept { return TypeIds::IsA(type_, other.type_); }

  // Host-side creation (documents, Instantiate); independent of script `New`.
  bool canCreate() const noexcept { return factory_ != nullptr; }
  Ref<Object> Create() const { return factory_ != nullptr ? factory_() : Ref<Object>(); }
  // Serialisation notices (engine/reflect/SerializationNotices.h); nothing
  // for classes without them.
  void NotifyBeforeSerialize(Object* object) const {
    if (beforeSerialize_ != nullptr && object != nullptr) beforeSerialize_(object);
  }
  void NotifyAfterDeserialize(Object* object) const {
    if (afterDeserialize_ != nullptr && object != nullptr) afterDeserialize_(object);
  }
  // Script constructor `New`, or nullptr when scripts may not construct.
  const MethodInfo* constructor() const noexcept { return constructor_.get(); }

  // Own members in declaration order.
  const std::vector<std::unique_ptr<FieldInfo>>& fields() const noexcept { return fields_; }
  const std::vector<std::unique_ptr<MethodInfo>>& methods() const noexcept { return methods_; }
  const std::vector<std::unique_ptr<CallbackTypeInfo>>& callbackTypes() const noexcept {
    return callbackTypes_;
  }
  const std::vector<const EnumInfo*>& enums() const noexcept { return enums_; }

  // Own members only.
  const FieldInfo* FindOwnField(std::string_view name) const;
  const MethodInfo* FindOwnMethod(std::string_view name) const;
  // This class first, then its registered bases.
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // Serialised fields of the bases first, then this class's, each in declaration order.
  std::vector<const FieldInfo*> SerializedFields() const;

  // Registration (ClassBuilder).
  FieldInfo& AddField(std::string name, const ValueType& type, GetterThunk getter, Thunk setter,
                      bool isStatic, bool isProperty, MemberOptions options);
  MethodInfo& AddOverload(std::string name, OverloadInfo overload);
  MethodInfo& AddConstructor(OverloadInfo overload);
  CallbackTypeInfo& AddCallbackType(std::string name, std::vector<ValueType> params, ValueType result,
                                    const void* cppKey, std::string doc);
  void SetFactory(Factory factory) noexcept { factory_ = factory; }
  void SetNotices(Notice beforeSerialize, Notice afterDeserialize) noexcept {
    beforeSerialize_ = beforeSerialize;
    afterDeserialize_ = afterDeserialize;
  }

 private:
  friend class TypeRegistry;

  TypeId type_;
  std::string modulePath_;
  std::string name_;
  std::string fullName_;
  std::string doc_;
  bool isStatic_;
  bool isRecord_;
  const ClassInfo* base_ = nullptr;
  Factory factory_ = nullptr;
  Notice beforeSerialize_ = nullptr;
  Notice afterDeserialize_ = nullptr;
  std::unique_ptr<MethodInfo> constructor_;
  std::vector<std::unique_ptr<FieldInfo>> fields_;
  std::vector<std::unique_ptr<MethodInfo>> methods_;
  std::vector<std::unique_ptr<CallbackTypeInfo>> callbackTypes_;
  std::vector<const EnumInfo*> enums_;
  StringMap<const FieldInfo*> fieldsByName_;
  StringMap<MethodInfo*> methodsByName_;
};

}  // namespace engine
