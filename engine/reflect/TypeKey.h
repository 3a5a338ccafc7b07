#pragma once

namespace engine {

// A unique address per C++ type, used to find the registered enumeration or
// callback type that belongs to a C++ type without RTTI.
template <class T>
struct TypeKey {
  static constexpr char tag = 0;
};

template <class T>
constexpr const void* TypeKeyOf() noexcept {
  return &TypeKey<T>::tag;
}

}  // namespace engine
