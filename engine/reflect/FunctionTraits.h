#pragma once

#include <tuple>
#include <type_traits>

namespace engine {

// Shape of a member function pointer, free function pointer or data member
// pointer, used to generate thunks.
// Captureless lambdas (closure objects used as template arguments) take
// the shape of their call operator; they are called like free functions.
template <class F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {
  using Class = void;
  static constexpr bool isMember = false;
};

template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  using Class = void;
  static constexpr bool isMember = false;
  static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
  using Class = C;
  static constexpr bool isMember = true;
  static constexpr std::size_t arity = sizeof...(A);
};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};

template <class M>
struct DataMemberTraits;
template <class T, class C>
struct DataMemberTraits<T C::*> {
  using Type = T;
  using Class = C;
};

// The value type behind a data member pointer or a pointer to a static variable.
template <class M>
struct FieldValue {
  using Type = std::remove_cv_t<std::remove_pointer_t<M>>;
};
template <class T, class C>
struct FieldValue<T C::*> {
  using Type = std::remove_cv_t<T>;
};

template <class Tuple>
struct TupleHead {
  using Type = void;
};
template <class H, class... T>
struct TupleHead<std::tuple<H, T...>> {
  using Type = H;
};

}  // namespace engine
