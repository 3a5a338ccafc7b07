#pragma once

#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/reflect/Converter.h"
#include "engine/reflect/FunctionTraits.h"
#include "engine/reflect/Thunk.h"

// Thunk templates behind ClassBuilder. Each instantiation is one plain
// function: it checks `self` by TypeId, reads arguments into stack storage,
// calls the C++ function and writes the result. Exceptions thrown by host
// code stop here and become out.Error(what()).
namespace engine::detail {

enum class CallMode { Member, FreeInstance, Static };

// Reports a dead, null or wrong-class `self`.
void ReportBadSelf(ResultWriter& out, Object* self, TypeId required);
// A reader with no arguments (getters); stateless and shared.
ArgReader& NoArguments();
// Reports an argument that did not read as `expected`.
void ReportBadArgument(ResultWriter& out, int index, const ValueType& expected, const ArgReader& in);

// kTrust: the caller proved `self` alive and of class Self (see Call).
template <class Self, bool kTrust = false>
Self* CheckSelf(Object* self, ResultWriter& out) {
  if constexpr (kTrust) {
    (void)out;
    return static_cast<Self*>(self);
  } else {
    if (self == nullptr || !self->IsAlive() || !TypeIds::IsA(self->GetTypeId(), Self::StaticTypeId())) {
      ReportBadSelf(out, self, Self::StaticTypeId());
      return nullptr;
    }
    return static_cast<Self*>(self);
  }
}

template <class Tuple>
struct DropFirst {
  using Type = std::tuple<>;
};
template <class H, class... T>
struct DropFirst<std::tuple<H, T...>> {
  using Type = std::tuple<T...>;
};

// The arguments a script passes: a free instance function's first parameter is `self`.
template <class F, CallMode Mode>
using ScriptArgs = std::conditional_t<Mode == CallMode::FreeInstance,
                                      typename DropFirst<typename FunctionTraits<F>::Args>::Type,
                                      typename FunctionTraits<F>::Args>;

template <class Tuple>
struct ParamTypes;
template <class... A>
struct ParamTypes<std::tuple<A...>> {
  static std::vector<ValueType> Get() { return {Converter<Bare<A>>::Type()...}; }
};

template <auto F, class Self, CallMode Mode, class ArgsTuple, bool kTrustSelf = false>
struct Call;

// kTrustSelf: the caller has proved `self` alive and of the class (the Lua
// binding does, for closures reached through the class's own __index), so
// the check is not paid a second time.
template <auto F, class Self, CallMode Mode, bool kTrustSelf, class... A>
struct Call<F, Self, Mode, std::tuple<A...>, kTrustSelf> {
  using Traits = FunctionTraits<decltype(F)>;
  using R = typename Traits::Result;

  static bool Run(Object* self, ArgReader& in, ResultWriter& out) {
    return RunIndexed(self, in, out, std::index_sequence_for<A...>{});
  }

 private:
  template <class... P>
  static decltype(auto) Invoke([[maybe_unused]] Self* obj, P&&... p) {
    if constexpr (Mode == CallMode::Member) {
      return (obj->*F)(std::forward<P>(p)...);
    } else if constexpr (Mode == CallMode::FreeInstance) {
      using First = typename TupleHead<typename Traits::Args>::Type;
      if constexpr (std::is_pointer_v<First>) {
        return F(obj, std::forward<P>(p)...);
      } else {
        return F(*obj, std::forward<P>(p)...);
      }
    } else {
      return F(std::forward<P>(p)...);
    }
  }

  template <std::size_t... I>
  static bool RunIndexed(Object* self, ArgReader& in, ResultWriter& out, std::index_sequence<I...>) {
    Self* obj = nullptr;
    if constexpr (Mode != CallMode::Static) {
      obj = CheckSelf<Self, kTrustSelf>(self, out);
      if (obj == nullptr) return false;
    } else {
      (void)self;
    }
    [[maybe_unused]] std::tuple<typename Converter<Bare<A>>::Storage...> storage{};
    if constexpr (sizeof...(A) > 0) {
      int failed = -1;
      (void)((Converter<Bare<A>>::Read(in, static_cast<int>(I), std::get<I>(storage)) ||
              (failed = static_cast<int>(I), false)) &&
             ...);
      if (failed >= 0) {
        const ValueType types[] = {Converter<Bare<A>>::Type()...};
        ReportBadArgument(out, failed, types[failed], in);
        return false;
      }
    } else {
      (void)in;
    }
    try {
      if constexpr (std::is_void_v<R>) {
        Invoke(obj, Converter<Bare<A>>::Pass(std::get<I>(storage))...);
      } else {
        Converter<Bare<R>>::Write(out, Invoke(obj, Converter<Bare<A>>::Pass(std::get<I>(storage))...));
      }
    } catch (const std::exception& e) {
      out.Error(e.what());
      return false;
    } catch (...) {
      out.Error("unknown host error");
      return false;
    }
    return !out.failed();
  }
};

template <auto F, class Self, CallMode Mode>
bool MethodThunk(Object* self, ArgReader& in, ResultWriter& out) {
  return Call<F, Self, Mode, ScriptArgs<decltype(F), Mode>>::Run(self, in, out);
}

// The same call for a `self` already known to be alive and of class Self.
template <auto F, class Self, CallMode Mode>
bool TrustedMethodThunk(Object* self, ArgReader& in, ResultWriter& out) {
  return Call<F, Self, Mode, ScriptArgs<decltype(F), Mode>, true>::Run(self, in, out);
}

// Data members: a pointer to member (instance) or a pointer to a variable (static).
template <auto M, class Self, bool kTrust = false>
bool DataGetter(Object* self, ResultWriter& out) {
  using T = typename FieldValue<decltype(M)>::Type;
  if constexpr (std::is_member_object_pointer_v<decltype(M)>) {
    Self* obj = CheckSelf<Self, kTrust>(self, out);
    if (obj == nullptr) return false;
    Converter<T>::Write(out, obj->*M);
  } else {
    (void)self;
    Converter<T>::Write(out, *M);
  }
  return !out.failed();
}

template <auto M, class Self, bool kTrust = false>
bool DataSetter(Object* self, ArgReader& in, ResultWriter& out) {
  using T = typename FieldValue<decltype(M)>::Type;
  typename Converter<T>::Storage storage{};
  if (!Converter<T>::Read(in, 0, storage)) {
    ReportBadArgument(out, 0, Converter<T>::Type(), in);
    return false;
  }
  if constexpr (std::is_member_object_pointer_v<decltype(M)>) {
    Self* obj = CheckSelf<Self, kTrust>(self, out);
    if (obj == nullptr) return false;
    obj->*M = Converter<T>::Pass(storage);
  } else {
    (void)self;
    *M = Converter<T>::Pass(storage);
  }
  return true;
}

// Adapts a getter (no script arguments) to GetterThunk.
template <auto G, class Self, CallMode Mode, bool kTrust = false>
bool PropertyGetter(Object* self, ResultWriter& out) {
  return Call<G, Self, Mode, ScriptArgs<decltype(G), Mode>, kTrust>::Run(self, NoArguments(), out);
}

}  // namespace engine::detail
