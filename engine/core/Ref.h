/*
 * Shares ownership of an object through the count stored inside it: a copy adds one, a move hands
 * the count over, and the destructor drops one, which deletes the object at zero. Because the
 * count sits in the object, separate references made from the same raw pointer work together. A
 * reference may be empty, but -> and * need a non-null pointer.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

// Intrusive strong reference to an Object. Keeps the object (or its dead
// husk) in memory; use IsAlive() to ask whether it was destroyed.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Adds a count of its own, so a pointer that came from Detach would be counted twice here.
  Ref(T* object) noexcept : ptr_(object) { Retain(); }
  Ref(const Ref& other) noexcept : ptr_(other.ptr_) { Retain(); }
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) noexcept : ptr_(other.get()) { Retain(); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& other) noexcept : ptr_(other.Detach()) {}
  ~Ref() { ReleasePtr(); }

  // The temporary takes its count before the old object loses one, so assigning a reference to
  // itself cannot delete the object.
  Ref& operator=(const Ref& other) noexcept {
    Ref(other).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    Ref(std::move(other)).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  T& operator*() const noexcept { return *ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  // True when the reference holds an object that has not been destroyed.
  bool IsAlive() const noexcept { return ptr_ != nullptr && ptr_->IsAlive(); }

  void Reset() noexcept {
    ReleasePtr();
    ptr_ = nullptr;
  }
  // Gives up ownership without releasing.
  T* Detach() noexcept { return std::exchange(ptr_, nullptr); }
  void Swap(Ref& other) noexcept { std::swap(ptr_, other.ptr_); }

  // Tests the runtime type first and yields an empty reference on a mismatch; on a match both
  // references own the object.
  template <class U>
  Ref<U> Cast() const noexcept {
    return (ptr_ != nullptr && ptr_->template Is<U>()) ? Ref<U>(static_cast<U*>(ptr_)) : Ref<U>();
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.ptr_ == b.ptr_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.ptr_ == nullptr; }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.ptr_ == b; }

 private:
  void Retain() noexcept {
    if (ptr_ != nullptr) ptr_->Retain();
  }
  void ReleasePtr() noexcept {
    if (ptr_ != nullptr) ptr_->Release();
  }
  T* ptr_ = nullptr;
};

// A new object starts with a count of 0, and the returned reference raises it to 1.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace engine

// Hashes the address, in line with ==, which also compares identity and not contents.
template <class T>
struct std::hash<engine::Ref<T>> {
  std::size_t operator()(const engine::Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
