#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// A vector whose first N elements live inside the object that holds it.
// Components keep short cached lists (a tile's groups, a group's sprites);
// held inline, reading one touches the component's own memory and no heap
// buffer of its own. Past N elements it moves to the heap like std::vector.
template <class T, std::size_t N>
class InlineVector {
  static_assert(N > 0, "an inline vector holds at least one element inline");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  InlineVector() noexcept {}
  InlineVector(const InlineVector& other) { Append(other); }
  InlineVector(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) { TakeFrom(other); }
  ~InlineVector() {
    clear();
    FreeHeap();
  }

  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      clear();
      Append(other);
    }
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      clear();
      TakeFrom(other);
    }
    return *this;
  }

  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  // True while the elements are held inside the object.
  bool isInline() const noexcept { return data_ == InlineData(); }

  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }
  T& operator[](std::size_t index) noexcept { return data_[index]; }
  const T& operator[](std::size_t index) const noexcept { return data_[index]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }

  void reserve(std::size_t wanted) {
    if (wanted > capacity_) Reallocate(wanted);
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      // Built before the move: an argument may refer to an element.
      T made(std::forward<Args>(args)...);
      Reallocate(capacity_ * 2);
      return *::new (static_cast<void*>(data_ + size_++)) T(std::move(made));
    }
    return *::new (static_cast<void*>(data_ + size_++)) T(std::forward<Args>(args)...);
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  // Keeps the storage (a rebuilt list usually has the same length).
  void clear() noexcept {
    std::destroy(data_, data_ + size_);
    size_ = 0;
  }

 private:
  T* InlineData() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }
  const T* InlineData() const noexcept { return std::launder(reinterpret_cast<const T*>(inline_)); }

  void Append(const InlineVector& other) {
    reserve(other.size_);
    for (const T& value : other) emplace_back(value);
  }

  void TakeFrom(InlineVector& other) {
    if (other.isInline()) {
      for (T& value : other) emplace_back(std::move(value));
      other.clear();
      return;
    }
    FreeHeap();
    data_ = std::exchange(other.data_, other.InlineData());
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, N);
  }

  void Reallocate(std::size_t capacity) {
    T* fresh = static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t{alignof(T)}));
    std::uninitialized_move(data_, data_ + size_, fresh);
    std::destroy(data_, data_ + size_);
    FreeHeap();
    data_ = fresh;
    capacity_ = capacity;
  }

  void FreeHeap() noexcept {
    if (isInline()) return;
    ::operator delete(data_, std::align_val_t{alignof(T)});
    data_ = InlineData();
    capacity_ = N;
  }

  T* data_ = InlineData();
  std::size_t size_ = 0;
  std::size_t capacity_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace engine
