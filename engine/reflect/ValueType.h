#pragma once

#include <array>
#include <string>

#include "engine/core/TypeIds.h"
#include "engine/reflect/ValueKind.h"

namespace engine {

class EnumInfo;
class CallbackTypeInfo;

// Static description of a parameter, result or field type. Small and
// trivially copyable: bound-call tables hold these by value.
//
// Containers (List, Map) describe what lies below them in `below`, outermost
// first: a list level adds its element's kind, a map level its key's kind and
// then its value's kind. A map of string to list of int is
// {Map, below = String, List, Int32}. The innermost value's class, enum or
// callback descriptor sits in the fields below, shared by every level.
//
// Enumeration and callback descriptors are found by the C++ type that
// declared them (`cppKey`, the address of a per-type tag); TypeRegistry::Seal()
// fills `enumInfo` / `callback` once every registration has run, so
// registration order between a class and the enums it uses does not matter.
struct ValueType {
  // Deep enough for a map of lists of maps; Converter refuses deeper shapes.
  static constexpr std::size_t kShapeDepth = 6;

  ValueKind kind = ValueKind::Nil;
  std::array<ValueKind, kShapeDepth> below{};
  TypeId objectType = kNoType;             // for Object (or containers of them): required class
  const void* cppKey = nullptr;            // for Enum / Callback (or containers of them)
  const EnumInfo* enumInfo = nullptr;
  const CallbackTypeInfo* callback = nullptr;

  static constexpr bool IsContainer(ValueKind k) noexcept { return k == ValueKind::List || k == ValueKind::Map; }

  // The kind of a list's element or a map's value (Nil for other kinds).
  ValueKind elementKind() const noexcept {
    return kind == ValueKind::List ? below[0] : kind == ValueKind::Map ? below[1] : ValueKind::Nil;
  }
  // The kind of a map's keys (Nil for other kinds).
  ValueKind keyKind() const noexcept { return kind == ValueKind::Map ? below[0] : ValueKind::Nil; }
  // The kind the innermost value has (the value itself, if not a container).
  ValueKind ScalarKind() const noexcept {
    ValueKind k = kind;
    for (ValueKind b : below) {
      if (b != ValueKind::Nil) k = b;
    }
    return k;
  }
  // A list's element type or a map's value type, as a ValueType of its own.
  ValueType Element() const noexcept { return Shifted(kind == ValueKind::Map ? 2 : 1); }
  // A map's key type.
  ValueType Key() const noexcept { return Of(keyKind()); }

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
  static ValueType ListOf(const ValueType& element) noexcept { return Wrapped(ValueKind::List, {}, element); }
  // `key` is String, Int32 or Int64.
  static ValueType MapOf(ValueKind key, const ValueType& value) noexcept {
    return Wrapped(ValueKind::Map, key, value);
  }

 private:
  ValueType Shifted(std::size_t n) const noexcept {
    ValueType e = *this;
    e.kind = below[n - 1];
    e.below = {};
    for (std::size_t i = n; i < kShapeDepth; ++i) e.below[i - n] = below[i];
    return e;
  }
  static ValueType Wrapped(ValueKind container, ValueKind key, const ValueType& inner) noexcept {
    ValueType t = inner;
    t.kind = container;
    t.below = {};
    std::size_t n = 0;
    if (container == ValueKind::Map) t.below[n++] = key;
    t.below[n++] = inner.kind;
    // Converters refuse deeper shapes at compile time, so nothing is cut here.
    for (std::size_t i = 0; n < kShapeDepth; ++i) t.below[n++] = inner.below[i];
    return t;
  }
};

// "number", "Transform", "list of string", "map of string to int", "enum
// Comparer": used in error texts and docs.
std::string DescribeType(const ValueType& type);

}  // namespace engine
