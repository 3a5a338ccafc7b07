#pragma once

#include <string>

#include "engine/reflect/Thunk.h"
#include "engine/reflect/Value.h"
#include "engine/reflect/ValueType.h"

namespace engine {

class ClassInfo;

// Options of a field or property registration.
struct MemberOptions {
  std::string doc{};
  bool serialized = false;     // read from and written to documents, copied by Instantiate
  bool scriptVisible = true;   // reachable from scripts
  Value defaultValue{};          // informative (docs); Nil when not given
};

// A field (data member) or property (accessor pair) of a registered class.
// No getter means write-only, no setter means read-only.
class FieldInfo {
 public:
  const std::string& name() const noexcept { return name_; }
  const std::string& doc() const noexcept { return doc_; }
  const ValueType& type() const noexcept { return type_; }
  const ClassInfo* owner() const noexcept { return owner_; }
  bool isReadOnly() const noexcept { return setter_ == nullptr; }
  bool isWriteOnly() const noexcept { return getter_ == nullptr; }
  bool isSerialized() const noexcept { return serialized_; }
  bool isScriptVisible() const noexcept { return scriptVisible_; }
  bool isStatic() const noexcept { return isStatic_; }
  bool isProperty() const noexcept { return isProperty_; }
  const Value& defaultValue() const noexcept { return defaultValue_; }
  GetterThunk getter() const noexcept { return getter_; }
  Thunk setter() const noexcept { return setter_; }
  // Instance accessors without the self check, for callers that proved self
  // alive and of the class (nullptr: use Get / Set).
  GetterThunk trustedGetter() const noexcept { return trustedGetter_; }
  Thunk trustedSetter() const noexcept { return trustedSetter_; }
  // "Velmora.Isometric.IsometricMovement.fSpeed"
  std::string FullName() const;

  // Writes the value; reports "X is write-only" when there is no getter.
  bool Get(Object* self, ResultWriter& out) const;
  // Reads argument 0 of `in`; reports "X is read-only" when there is no setter.
  bool Set(Object* self, ArgReader& in, ResultWriter& out) const;

  // Dynamic forms; on failure `error` (if given) receives the reason.
  bool GetValue(Object* self, Value& out, std::string* error = nullptr) const;
  bool SetValue(Object* self, const Value& value, std::string* error = nullptr) const;

 private:
  friend class ClassInfo;
  friend class TypeRegistry;
  template <class T>
  friend class ClassBuilder;
  std::string name_;
  std::string doc_;
  ValueType type_;
  const ClassInfo* owner_ = nullptr;
  GetterThunk getter_ = nullptr;
  Thunk setter_ = nullptr;
  GetterThunk trustedGetter_ = nullptr;
  Thunk trustedSetter_ = nullptr;
  bool serialized_ = false;
  bool scriptVisible_ = true;
  bool isStatic_ = false;
  bool isProperty_ = false;
  Value defaultValue_;
};

}  // namespace engine
