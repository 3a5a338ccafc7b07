#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Small integer id per engine class, assigned on first use. Class checks
// (GetComponent<T>, the Lua binding's argument checks) compare these ids and
// walk a short base chain instead of using dynamic_cast.
using TypeId = std::uint32_t;
inline constexpr TypeId kNoType = 0;

class TypeIds {
 public:
  // Registers a class under its C++ name with its base class id.
  static TypeId Register(std::string_view name, TypeId base);
  static TypeId BaseOf(TypeId type);
  static std::string_view NameOf(TypeId type);
  // Finds a registered class by name, or kNoType.
  static TypeId Find(std::string_view name);
  // True when `type` is `base` or derives from it.
  static bool IsA(TypeId type, TypeId base);
  static std::uint32_t Count();
};

}  // namespace engine

// Declares the run-time type of an engine class. Put it first in the class body.
#define ENGINE_OBJECT(Class, Base)                                                         \
 public:                                                                                   \
  using Super = Base;                                                                      \
  static ::engine::TypeId StaticTypeId() {                                                 \
    static const ::engine::TypeId id = ::engine::TypeIds::Register(#Class, Base::StaticTypeId()); \
    return id;                                                                             \
  }                                                                                        \
  ::engine::TypeId GetTypeId() const override { return StaticTypeId(); }                   \
                                                                                           \
 private:
