#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/EnumInfo.h"
#include "engine/reflect/StringMap.h"
#include "engine/reflect/TypeKey.h"

namespace engine {

// The single registry of script-visible and serialisable types: classes with
// their members, enumerations and callback types. Registration runs once at
// start-up on the main thread (EnsureEngineTypesRegistered() for the engine's
// own types, then each subsystem's Register...Types function); afterwards it
// is read-only and lookups need no lock.
//
// Module paths are dotted ("Engine", "Velmora.Isometric"); the empty path is
// the top module, whose classes scripts see as globals.
class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // The process-wide registry that the engine, the host and the Lua binding share.
  static TypeRegistry& Global();

  // Starts (or continues) the registration of T.
  template <class T>
  ClassBuilder<T> Class(std::string modulePath, std::string name, ClassOptions options = {}) {
    return ClassBuilder<T>(*this, AddClass(T::StaticTypeId(), std::move(modulePath), std::move(name),
                                           std::move(options)));
  }

  // Starts the registration of a static class (only static members; T
  // need not derive from Object). It gets a TypeId of its own, named by its
  // full dotted path.
  template <class T>
  ClassBuilder<T> StaticClass(std::string modulePath, std::string name, std::string doc = {}) {
    const std::string full = modulePath.empty() ? name : modulePath + "." + name;
    ClassOptions options;
    options.doc = std::move(doc);
    options.isStatic = true;
    return ClassBuilder<T>(*this, AddClass(TypeIds::Register(full, kNoType), std::move(modulePath), std::move(name),
                                           std::move(options)));
  }

  // Registers the enumeration E (a C++ enum whose values fit in 32 bits).
  template <class E>
  EnumInfo& Enum(std::string modulePath, std::string name, std::vector<EnumInfo::Entry> entries,
                 bool isFlags = false, std::string doc = {}) {
    static_assert(std::is_enum_v<E> && sizeof(E) <= 4, "enumerations are 32-bit C++ enums");
    return AddEnum(TypeKeyOf<E>(), std::move(modulePath), std::move(name), std::move(entries), isFlags,
                   std::move(doc), nullptr);
  }

  // Links each class to its nearest registered base and fills the enum and
  // callback descriptors of every member type. Returns one line per problem
  // (a member using an enumeration or callback signature never registered).
  // Call after each batch of registrations; calling it again is cheap.
  std::vector<std::string> Seal();
  bool sealed() const noexcept { return sealed_; }

  // The class registered for exactly `type`, or nullptr.
  const ClassInfo* FindClass(TypeId type) const noexcept;
  // The class of `type` or of its nearest registered base (for objects of unregistered subclasses).
  const ClassInfo* FindClassFor(TypeId type) const noexcept;
  // By full dotted name ("Velmora.Isometric.IsometricMovement") or, when
  // unique across modules, by class name alone.
  const ClassInfo* FindClass(std::string_view name) const;
  const EnumInfo* FindEnum(std::string_view fullName) const;
  const EnumInfo* FindEnumByKey(const void* cppKey) const;
  // The first callback type registered with this C++ signature.
  const CallbackTypeInfo* FindCallbackByKey(const void* cppKey) const;

  // In registration order.
  const std::vector<ClassInfo*>& classes() const noexcept { return classOrder_; }
  const std::vector<const EnumInfo*>& enums() const noexcept { return enumOrder_; }
  // Distinct module paths in order of first registration.
  const std::vector<std::string>& modules() const noexcept { return modules_; }

  // Registration internals (ClassBuilder).
  EnumInfo& AddEnum(const void* cppKey, std::string modulePath, std::string name,
                    std::vector<EnumInfo::Entry> entries, bool isFlags, std::string doc,
                    ClassInfo* owner);

 private:
  ClassInfo& AddClass(TypeId type, std::string modulePath, std::string name, ClassOptions options);
  void NoteModule(const std::string& modulePath);
  void Resolve(ValueType& type, const std::string& where, std::vector<std::string>& problems) const;

  std::vector<std::unique_ptr<ClassInfo>> classesById_;  // indexed by TypeId
  std::vector<ClassInfo*> classOrder_;
  StringMap<ClassInfo*> classesByFullName_;
  StringMap<ClassInfo*> classesByShortName_;  // nullptr when the short name is ambiguous
  std::vector<std::unique_ptr<EnumInfo>> enumStore_;
  std::vector<const EnumInfo*> enumOrder_;
  StringMap<const EnumInfo*> enumsByName_;
  std::unordered_map<const void*, const EnumInfo*> enumsByKey_;
  std::unordered_map<const void*, const CallbackTypeInfo*> callbacksByKey_;
  std::vector<std::string> modules_;
  bool sealed_ = false;
};

template <class T>
template <class E>
ClassBuilder<T>& ClassBuilder<T>::Enum(std::string name, std::vector<EnumInfo::Entry> entries, bool isFlags,
                                       std::string doc) {
  static_assert(std::is_enum_v<E> && sizeof(E) <= 4, "enumerations are 32-bit C++ enums");
  registry_.AddEnum(TypeKeyOf<E>(), info_.modulePath(), std::move(name), std::move(entries), isFlags,
                    std::move(doc), &info_);
  return *this;
}

}  // namespace engine
