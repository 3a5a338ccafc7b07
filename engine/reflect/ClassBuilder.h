#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/BindingThunks.h"
#include "engine/reflect/Callback.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/SerializationNotices.h"

namespace engine {

class TypeRegistry;

// Fluent registration of one class, created by TypeRegistry::Class<T>().
// Members keep their declaration order; calling a method name again adds an
// overload. Functions are template arguments, so each member becomes a
// plain thunk function with no stored state:
//
//   registry.Class<Mover>("Velmora.Isometric", "Mover")
//       .Constructor<>()
//       .Field<&Mover::fSpeed>("fSpeed", {.doc = "Walk speed, units per second", .serialized = true})
//       .Property<&Mover::position, &Mover::setPosition>("position")
//       .Method<&Mover::MoveTo>("MoveTo")
//       .Method<[](Mover& m, int steps) { m.Step(steps); }>("Step")
//       .Static<&Mover::Count>("Count");
template <class T>
class ClassBuilder {
 public:
  ClassBuilder(TypeRegistry& registry, ClassInfo& info) : registry_(registry), info_(info) {
    if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      if (!info.isStatic() && !info_.canCreate()) info_.SetFactory(+[]() -> Ref<Object> { return Ref<Object>(MakeRef<T>()); });
    }
    if constexpr (std::is_base_of_v<Object, T> && std::is_base_of_v<SerializationNotices, T>) {
      info_.SetNotices(+[](Object* o) { static_cast<T*>(o)->OnBeforeSerialize(); },
                       +[](Object* o) { static_cast<T*>(o)->OnAfterDeserialize(); });
    }
  }

  ClassInfo& info() noexcept { return info_; }

  // A data member (`&T::field`) or a static variable (`&T::staticField`).
  template <auto M>
  ClassBuilder& Field(std::string name, MemberOptions options = {}) {
    constexpr bool isStatic = !std::is_member_object_pointer_v<decltype(M)>;
    using V = typename FieldValue<decltype(M)>::Type;
    FieldInfo& field = info_.AddField(std::move(name), Converter<V>::Type(), &detail::DataGetter<M, T>,
                                      &detail::DataSetter<M, T>, isStatic, false, std::move(options));
    if constexpr (!isStatic) {
      field.trustedGetter_ = &detail::DataGetter<M, T, true>;
      field.trustedSetter_ = &detail::DataSetter<M, T, true>;
    }
    return *this;
  }

  // Getter and optional setter: member functions, or free functions taking
  // `T&` first (instance) or nothing before the value (static).
  template <auto G, auto S = nullptr>
  ClassBuilder& Property(std::string name, MemberOptions options = {}) {
    using GT = FunctionTraits<decltype(G)>;
    constexpr detail::CallMode mode = ModeOf<decltype(G), 0>();
    GetterThunk getter = &detail::PropertyGetter<G, T, mode>;
    Thunk setter = nullptr;
    Thunk trustedSetter = nullptr;
    if constexpr (!std::is_null_pointer_v<decltype(S)>) {
      constexpr detail::CallMode setMode = ModeOf<decltype(S), 1>();
      static_assert((setMode == detail::CallMode::Static) == (mode == detail::CallMode::Static),
                    "getter and setter must both be static or both instance members");
      setter = &detail::MethodThunk<S, T, setMode>;
      if constexpr (setMode != detail::CallMode::Static) trustedSetter = &detail::TrustedMethodThunk<S, T, setMode>;
    }
    FieldInfo& field = info_.AddField(std::move(name), Converter<Bare<typename GT::Result>>::Type(), getter, setter,
                                      mode == detail::CallMode::Static, true, std::move(options));
    if constexpr (mode != detail::CallMode::Static) {
      field.trustedGetter_ = &detail::PropertyGetter<G, T, mode, true>;
      field.trustedSetter_ = trustedSetter;
    }
    return *this;
  }

  // A property scripts may only assign (reading it yields nothing useful).
  template <auto S>
  ClassBuilder& WriteOnlyProperty(std::string name, MemberOptions options = {}) {
    constexpr detail::CallMode mode = ModeOf<decltype(S), 1>();
    using Args = detail::ScriptArgs<decltype(S), mode>;
    FieldInfo& field = info_.AddField(std::move(name), Converter<Bare<std::tuple_element_t<0, Args>>>::Type(),
                                      nullptr, &detail::MethodThunk<S, T, mode>,
                                      mode == detail::CallMode::Static, true, std::move(options));
    if constexpr (mode != detail::CallMode::Static) field.trustedSetter_ = &detail::TrustedMethodThunk<S, T, mode>;
    return *this;
  }

  // An instance method: `&T::Method` or a function whose first parameter is `T&` / `T*`.
  template <auto F>
  ClassBuilder& Method(std::string name, MethodOptions options = {}) {
    constexpr detail::CallMode mode = std::is_member_function_pointer_v<decltype(F)>
                                          ? detail::CallMode::Member
                                          : detail::CallMode::FreeInstance;
    if constexpr (mode == detail::CallMode::FreeInstance) {
      using First = Bare<std::remove_pointer_t<Bare<typename TupleHead<typename FunctionTraits<decltype(F)>::Args>::Type>>>;
      static_assert(std::is_base_of_v<First, T>, "an instance method's first parameter must be the class");
    }
    info_.AddOverload(std::move(name), MakeOverload<F, mode>(std::move(options), false));
    return *this;
  }

  // A static method: a free function or static member function.
  template <auto F>
  ClassBuilder& Static(std::string name, MethodOptions options = {}) {
    info_.AddOverload(std::move(name), MakeOverload<F, detail::CallMode::Static>(std::move(options), true));
    return *this;
  }

  // A hand-written overload for odd shapes (variable arguments, several results).
  ClassBuilder& Raw(std::string name, Thunk thunk, std::vector<ParamInfo> params, ValueType result,
                    bool isStatic, bool variadic = false, std::string doc = {}) {
    OverloadInfo o;
    o.invoke = thunk;
    o.params = std::move(params);
    o.result = result;
    o.isStatic = isStatic;
    o.variadic = variadic;
    o.doc = std::move(doc);
    info_.AddOverload(std::move(name), std::move(o));
    return *this;
  }

  // Script constructor `New(A...)` building `T(A...)`.
  template <class... A>
  ClassBuilder& Constructor(MethodOptions options = {}) {
    return ConstructorFn<&MakeNew<A...>>(std::move(options));
  }
  // Script constructor from a factory function returning Ref<T> or T*.
  template <auto F>
  ClassBuilder& ConstructorFn(MethodOptions options = {}) {
    info_.AddConstructor(MakeOverload<F, detail::CallMode::Static>(std::move(options), true));
    return *this;
  }

  // Host-side creation for documents and Instantiate when T has no public default constructor.
  ClassBuilder& Factory(ClassInfo::Factory factory) {
    info_.SetFactory(factory);
    return *this;
  }

  // A delegate type belonging to this class.
  template <class Sig>
  ClassBuilder& CallbackType(std::string name, std::string doc = {}) {
    using Traits = FunctionTraits<Sig*>;
    info_.AddCallbackType(std::move(name), detail::ParamTypes<typename Traits::Args>::Get(),
                          ResultType<typename Traits::Result>(), TypeKeyOf<Sig>(), std::move(doc));
    return *this;
  }

  // An enumeration nested in this class (its path is the class's path plus `name`).
  template <class E>
  ClassBuilder& Enum(std::string name, std::vector<EnumInfo::Entry> entries, bool isFlags = false,
                     std::string doc = {});

 private:
  template <class... A>
  static Ref<T> MakeNew(A... args) {
    return MakeRef<T>(std::forward<A>(args)...);
  }

  template <class R>
  static ValueType ResultType() {
    if constexpr (std::is_void_v<R>) {
      return ValueType();
    } else {
      return Converter<Bare<R>>::Type();
    }
  }

  // Instance or static, from the shape of a getter (valueArgs = 0) or setter (valueArgs = 1).
  template <class F, std::size_t valueArgs>
  static constexpr detail::CallMode ModeOf() {
    if constexpr (std::is_member_function_pointer_v<F>) {
      return detail::CallMode::Member;
    } else if constexpr (FunctionTraits<F>::arity == valueArgs) {
      return detail::CallMode::Static;
    } else {
      return detail::CallMode::FreeInstance;
    }
  }

  template <auto F, detail::CallMode Mode>
  static OverloadInfo MakeOverload(MethodOptions options, bool isStatic) {
    using Traits = FunctionTraits<decltype(F)>;
    OverloadInfo o;
    o.invoke = &detail::MethodThunk<F, T, Mode>;
    if constexpr (Mode != detail::CallMode::Static) o.invokeTrusted = &detail::TrustedMethodThunk<F, T, Mode>;
    std::vector<ValueType> types = detail::ParamTypes<detail::ScriptArgs<decltype(F), Mode>>::Get();
    for (std::size_t i = 0; i < types.size(); ++i) {
      o.params.push_back({types[i], i < options.paramNames.size() ? options.paramNames[i] : std::string()});
    }
    o.result = ResultType<typename Traits::Result>();
    o.isStatic = isStatic;
    o.doc = std::move(options.doc);
    return o;
  }

  TypeRegistry& registry_;
  ClassInfo& info_;
};

}  // namespace engine
