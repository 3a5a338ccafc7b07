#pragma once

#include <string>

#include "engine/core/TypeIds.h"
#include "engine/reflect/ValueKind.h"

namespace engine {

class EnumInfo;
class CallbackTypeInfo;

// Static description of a parameter, result or field type. Small and
// trivially copyable: bound-call tables hold these by value.
//
// Enumeration and callback descriptors are found by the C++ type that
// declared them (`cppKey`, the address of a per-type tag); TypeRegistry::Seal()
// fills `enumInfo` / `callback` once every registration has run, so
// registration order between a class and the enums it uses does not matter.
struct ValueType {
  ValueKind kind = ValueKind::Nil;
  ValueKind elementKind = ValueKind::Nil;  // for List: the element's kind
  TypeId objectType = kNoType;             // for Object (or List of Object): required class
  const void* cppKey = nullptr;            // for Enum / Callback (or lists of them)
  const EnumInfo* enumInfo = nullptr;
  const CallbackTypeInfo* callback = nullptr;

  // The kind a single element (or the value itself, if not a list) has.
  ValueKind ScalarKind() const noexcept { return kind == ValueKind::List ? elementKind : kind; }
  // The element type of a list, as a ValueType of its own.
  ValueType Element() const noexcept {
    ValueType e = *this;
    e.kind = elementKind;
    e.elementKind = ValueKind::Nil;
    return e;
  }
  static ValueType Of(ValueKind kind) noexcept {
    ValueType t;
    t.kind = kind;
    return t;
  }
  static ValueType ObjectOf(TypeId type) noexcept {
    ValueType t;
    t.kind = ValueKind::Object;
    t.objectType = type;
    return t;
  }
  static ValueType ListOf(const ValueType& element) noexcept {
    ValueType t = element;
    t.elementKind = element.kind;
    t.kind = ValueKind::List;
    return t;
  }
};

// "number", "Transform", "list of string", "enum Comparer": used in error texts and docs.
std::string DescribeType(const ValueType& type);

}  // namespace engine
