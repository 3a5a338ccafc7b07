/*
 * Selects, at compile time, how each C++ type crosses between host code and the ArgReader and
 * ResultWriter interfaces. The converters hold no data of their own: the caller owns the Storage,
 * fills it with Read, and hands it on with Pass only after Read returned true. Several Pass
 * functions move the content out, so one Read supports one Pass. List, map and shared_ptr
 * converters build on the converters of their contents, so range and type checks reach down to the
 * innermost element. Callback calls run the same path in reverse, writing the arguments first and
 * then reading the result back.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/ArgReader.h"
#include "engine/reflect/ResultWriter.h"
#include "engine/reflect/TypeKey.h"
#include "engine/reflect/Value.h"

namespace engine {

// Declared here without a body because Callback.h includes this header; the Callback converter
// below needs the full template only once it is instantiated.
template <class Signature>
class Callback;

// Converter<T> maps a C++ parameter, result or field type onto the registry:
//   Type()            its ValueType,
//   Storage           what a thunk keeps while a call runs (no allocation for
//                     scalars, string_view, spans, objects and math values),
//   Read(in, i, s)    reads argument i into the storage,
//   Pass(s)           hands the storage to the C++ function,
//   Write(out, v)     writes a value as a result.
// Unsupported types fail to compile at the registration that uses them.
template <class T, class Enable = void>
struct Converter;

// The reference has to come off first, since remove_cv leaves a reference type unchanged: const T&
// becomes T. Only top-level const goes, so const T* stays a pointer to const.
template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <>
struct Converter<bool> {
  using Storage = bool;
  static ValueType Type() { return ValueType::Of(ValueKind::Bool); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadBool(i, s); }
  static bool Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, bool v) { out.WriteBool(v); }
};

// Integers up to 32 bits (except uint32) travel as Int32, wider ones as Int64.
template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  // Signedness decides at four bytes: uint16 fits Int32 whole, but uint32 reaches 4294967295,
  // beyond the Int32 maximum of 2147483647, so it takes Int64.
  static constexpr bool kNarrow =
      sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>);
  using Wire = std::conditional_t<kNarrow, std::int32_t, std::int64_t>;
  using Storage = Wire;
  static ValueType Type() { return ValueType::Of(kNarrow ? ValueKind::Int32 : ValueKind::Int64); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    bool ok;
    if constexpr (kNarrow) {
      ok = in.ReadInt32(i, s);
    } else {
      ok = in.ReadInt64(i, s);
    }
    if (!ok) return false;
    // When T is the wire type itself, the reader's result already fits and no range check is
    // compiled in.
    if constexpr (!std::is_same_v<T, Wire>) {
      if (s < 0) {
        if constexpr (std::is_unsigned_v<T>) {
          return false;
        } else {
          // Tests only the lower bound, as a negative value cannot exceed the maximum. For int8,
          // -128 passes and -129 is refused.
          return s >= static_cast<Wire>(std::numeric_limits<T>::min());
        }
      }
      // The value is zero or more here, so both sides convert to uint64 unchanged and one
      // comparison serves signed and unsigned T. For uint8, 255 passes and 300 is refused instead
      // of wrapping to 44.
      return static_cast<std::uint64_t>(s) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    }
    return true;
  }
  // The cast loses nothing after a successful Read, which has already refused values outside T's
  // range.
  static T Pass(Storage& s) { return static_cast<T>(s); }
  static void Write(ResultWriter& out, T v) {
    if constexpr (kNarrow) {
      out.WriteInt32(static_cast<std::int32_t>(v));
    } else {
      out.WriteInt64(static_cast<std::int64_t>(v));
    }
  }
};

template <>
struct Converter<float> {
  using Storage = float;
  static ValueType Type() { return ValueType::Of(ValueKind::Float); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadFloat(i, s); }
  static float Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, float v) { out.WriteFloat(v); }
};

template <>
struct Converter<double> {
  using Storage = double;
  static ValueType Type() { return ValueType::Of(ValueKind::Double); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadDouble(i, s); }
  static double Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, double v) { out.WriteDouble(v); }
};

// The storage is a view that owns no characters, so a host function that keeps the text beyond the
// call must copy it.
template <>
struct Converter<std::string_view> {
  using Storage = std::string_view;
  static ValueType Type() { return ValueType::Of(ValueKind::String); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadString(i, s); }
  static std::string_view Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, std::string_view v) { out.WriteString(v); }
};

// std::string parameters copy; declare host methods with std::string_view to avoid it.
template <>
struct Converter<std::string> {
  using Storage = std::string;
  static ValueType Type() { return ValueType::Of(ValueKind::String); }
  // The view is only a local stepping stone; assign copies the characters, so the storage owns its
  // text from here on.
  static bool Read(ArgReader& in, int i, Storage& s) {
    std::string_view view;
    if (!in.ReadString(i, view)) return false;
    s.assign(view);
    return true;
  }
  static std::string&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const std::string& v) { out.WriteString(v); }
};

// Like string_view, the span only borrows the bytes; the vector version below copies them.
template <>
struct Converter<std::span<const std::uint8_t>> {
  using Storage = std::span<const std::uint8_t>;
  static ValueType Type() { return ValueType::Of(ValueKind::Bytes); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadBytes(i, s); }
  static Storage Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, Storage v) { out.WriteBytes(v); }
};

template <>
struct Converter<std::vector<std::uint8_t>> {
  using Storage = std::vector<std::uint8_t>;
  static ValueType Type() { return ValueType::Of(ValueKind::Bytes); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    std::span<const std::uint8_t> view;
    if (!in.ReadBytes(i, view)) return false;
    s.assign(view.begin(), view.end());
    return true;
  }
  static Storage&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Storage& v) { out.WriteBytes(v); }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Storage = std::int32_t;
  // The kind alone would make all enums look alike, so the key of T is added to tell one
  // enumeration from another. Read and Write pass the same key.
  static ValueType Type() {
    ValueType t = ValueType::Of(ValueKind::Enum);
    t.cppKey = TypeKeyOf<T>();
    return t;
  }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadEnum(i, TypeKeyOf<T>(), s); }
  static T Pass(Storage& s) { return static_cast<T>(s); }
  static void Write(ResultWriter& out, T v) { out.WriteEnum(TypeKeyOf<T>(), static_cast<std::int32_t>(v)); }
};

// Accepts const T* as well: const is stripped for the type id and cast away for WriteObject, while
// Pass still gives the function a const T*.
template <class T>
struct Converter<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(std::remove_const_t<T>::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    return in.ReadObject(i, std::remove_const_t<T>::StaticTypeId(), s);
  }
  // This downcast does no run-time check. It relies on Read having asked ReadObject for T's type
  // id; a null pointer stays null.
  static T* Pass(Storage& s) { return static_cast<T*>(s); }
  static void Write(ResultWriter& out, T* v) { out.WriteObject(const_cast<std::remove_const_t<T>*>(v)); }
};

template <class T>
struct Converter<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
  using Storage = Object*;
  static ValueType Type() { return ValueType::ObjectOf(T::StaticTypeId()); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadObject(i, T::StaticTypeId(), s); }
  // The storage is a raw pointer that holds no reference; a Ref exists only from this point, so
  // the object must stay alive between Read and Pass.
  static Ref<T> Pass(Storage& s) { return Ref<T>(static_cast<T*>(s)); }
  static void Write(ResultWriter& out, const Ref<T>& v) { out.WriteHeldObject(v.get()); }
};

// Math value types travel as built-in kinds.
template <class T, ValueKind K>
struct MathConverter {
  using Storage = T;
  static ValueType Type() { return ValueType::Of(K); }
  // One reader call serves all the math types, so K must name the same type as T. Each pairing
  // below has to keep to this.
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadMath(i, K, &s); }
  // Returns a reference into the storage, which therefore has to outlive the call that uses it.
  static const T& Pass(Storage& s) { return s; }
  static void Write(ResultWriter& out, const T& v) { out.WriteMath(K, &v); }
};
template <> struct Converter<Vector2> : MathConverter<Vector2, ValueKind::Vector2> {};
template <> struct Converter<Vector3> : MathConverter<Vector3, ValueKind::Vector3> {};
template <> struct Converter<Vector4> : MathConverter<Vector4, ValueKind::Vector4> {};
template <> struct Converter<Vector2Int> : MathConverter<Vector2Int, ValueKind::Vector2Int> {};
template <> struct Converter<Vector3Int> : MathConverter<Vector3Int, ValueKind::Vector3Int> {};
template <> struct Converter<Quaternion> : MathConverter<Quaternion, ValueKind::Quaternion> {};
template <> struct Converter<Matrix4x4> : MathConverter<Matrix4x4, ValueKind::Matrix4x4> {};
template <> struct Converter<Bounds> : MathConverter<Bounds, ValueKind::Bounds> {};
template <> struct Converter<Rect> : MathConverter<Rect, ValueKind::Rect> {};
template <> struct Converter<Color> : MathConverter<Color, ValueKind::Color> {};
template <> struct Converter<Color32> : MathConverter<Color32, ValueKind::Color32> {};

template <>
struct Converter<Value> {
  using Storage = Value;
  static ValueType Type() { return ValueType::Of(ValueKind::Variant); }
  static bool Read(ArgReader& in, int i, Storage& s) { return in.ReadValue(i, s); }
  static Value&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Value& v) { out.WriteValue(v); }
};

// How many levels of ValueType::below a converted type fills (0 for scalars).
template <class C>
constexpr std::size_t ShapeDepthOf() {
  // Converters without a kShapeDepth member are detected here and count as 0, so scalar converters
  // need not declare one.
  if constexpr (requires { C::kShapeDepth; }) {
    return C::kShapeDepth;
  } else {
    return 0;
  }
}

template <class T>
struct Converter<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
  using Element = Converter<T>;
  using Storage = std::vector<T>;
  // Each list adds one level: a vector of int gives 1 and a vector of vectors of int gives 2. The
  // assertion turns excess nesting into a compile error.
  static constexpr std::size_t kShapeDepth = 1 + ShapeDepthOf<Element>();
  static_assert(kShapeDepth <= ValueType::kShapeDepth, "containers nested too deeply for the registry");
  static ValueType Type() { return ValueType::ListOf(Element::Type()); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    s.clear();
    // Readers may hand a long list over in runs; each appends.
    return in.ReadList(i, Element::Type(), [&s](ArgReader& items) {
      const int n = items.Count();
      // Count covers just the current run, so the reservation is made for the first one. Later
      // runs leave growth to push_back, which avoids a reallocation to an exact size on each run.
      if (s.empty()) s.reserve(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) {
        // A fresh item for each element, because Pass may move the previous one's content away.
        typename Element::Storage item{};
        // One bad element fails the whole list. Elements read before it remain in the storage, so
        // its content counts only when Read returns true.
        if (!Element::Read(items, k, item)) return false;
        s.push_back(Element::Pass(item));
      }
      return true;
    });
  }
  static Storage&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Storage& v) {
    out.WriteList(Element::Type(), v.size(), [&v](ResultWriter& items) {
      for (const T& item : v) Element::Write(items, item);
    });
  }
};

// std::map and std::unordered_map with string or integer keys. To a script a
// map is a table key -> value; from a script a table is read entry by entry,
// each key and value checked like a list element. A key that appears twice
// in a source (possible only in a Value map) keeps its last value.
template <class M>
struct MapConverter {
  using Key = Converter<typename M::key_type>;
  using Element = Converter<typename M::mapped_type>;
  using Storage = M;
  // A map takes two levels where a list takes one, so a map from string to a vector of int gives 2
  // + 1 = 3.
  static constexpr std::size_t kShapeDepth = 2 + ShapeDepthOf<Element>();
  static_assert(kShapeDepth <= ValueType::kShapeDepth, "containers nested too deeply for the registry");
  // The bool test is needed because is_integral also accepts bool.
  static_assert(std::is_same_v<typename M::key_type, std::string> ||
                    (std::is_integral_v<typename M::key_type> && !std::is_same_v<typename M::key_type, bool>),
                "map keys are strings or integers");

  static ValueType Type() { return ValueType::MapOf(Key::Type().kind, Element::Type()); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    s.clear();
    // Keys and values come through two parallel readers: index k in both belongs to the same
    // entry.
    return in.ReadMap(i, Type(), [&s](ArgReader& keys, ArgReader& values) {
      const int n = keys.Count();
      // unordered_map has reserve and std::map does not, so the step is compiled in only where it
      // exists.
      if constexpr (requires { s.reserve(std::size_t{}); }) {
        if (s.empty()) s.reserve(static_cast<std::size_t>(n));
      }
      for (int k = 0; k < n; ++k) {
        typename Key::Storage key{};
        typename Element::Storage value{};
        if (!Key::Read(keys, k, key) || !Element::Read(values, k, value)) return false;
        // insert_or_assign overwrites an existing key, where insert would keep the first value.
        s.insert_or_assign(typename M::key_type(Key::Pass(key)), Element::Pass(value));
      }
      return true;
    });
  }
  static Storage&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Storage& v) {
    // The size given is the number of entries, while the function writes key and value in turn:
    // three entries make six writes. Swapping the two writes would break the pairing.
    out.WriteMap(Type(), v.size(), [&v](ResultWriter& entries) {
      for (const auto& [key, value] : v) {
        Key::Write(entries, key);
        Element::Write(entries, value);
      }
    });
  }
};

template <class K, class V, class Compare, class Alloc>
struct Converter<std::map<K, V, Compare, Alloc>> : MapConverter<std::map<K, V, Compare, Alloc>> {};
template <class K, class V, class Hash, class Equal, class Alloc>
struct Converter<std::unordered_map<K, V, Hash, Equal, Alloc>>
    : MapConverter<std::unordered_map<K, V, Hash, Equal, Alloc>> {};

// A shared container that may be absent: nil both ways, else the container.
// Reading always builds a new one, so a script's table never aliases the
// host's data.
template <class T>
struct Converter<std::shared_ptr<T>> {
  using Inner = Converter<T>;
  using Storage = std::shared_ptr<T>;
  // The pointer adds no level of its own; a result of 0 means the content is a scalar, which the
  // assertion rejects.
  static constexpr std::size_t kShapeDepth = ShapeDepthOf<Inner>();
  static_assert(kShapeDepth > 0, "shared_ptr crosses only for lists and maps");
  static ValueType Type() { return Inner::Type(); }
  static bool Read(ArgReader& in, int i, Storage& s) {
    // The count is checked before KindAt so that a missing argument is not inspected; it falls
    // through to the inner Read, which decides the outcome.
    if (i < in.Count() && in.KindAt(i) == ValueKind::Nil) {
      s.reset();
      return true;
    }
    typename Inner::Storage value{};
    if (!Inner::Read(in, i, value)) return false;
    // Runs only after the inner Read succeeded, so a failed read leaves the previous pointer in
    // place.
    s = std::make_shared<T>(Inner::Pass(value));
    return true;
  }
  static Storage&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Storage& v) {
    // Only a null pointer becomes nil; an empty container is still written as a container, so the
    // two stay distinct.
    if (v == nullptr) {
      out.WriteNil();
    } else {
      Inner::Write(out, *v);
    }
  }
};

template <class R, class... Args>
struct Converter<Callback<R(Args...)>> {
  using Storage = Callback<R(Args...)>;
  static ValueType Type() {
    ValueType t = ValueType::Of(ValueKind::Callback);
    // The key comes from the signature alone, the same key ClassBuilder::CallbackType registers,
    // so callback types with equal signatures share it.
    t.cppKey = TypeKeyOf<R(Args...)>();
    return t;
  }
  static bool Read(ArgReader& in, int i, Storage& s) {
    Ref<ScriptCallable> callable;
    if (!in.ReadCallback(i, callable)) return false;
    // The callback takes over the reference just read, which keeps the script callable alive for
    // as long as the host holds the callback.
    s = Storage(std::move(callable));
    return true;
  }
  static Storage&& Pass(Storage& s) { return std::move(s); }
  static void Write(ResultWriter& out, const Storage& v) { out.WriteCallback(v.script()); }
};

// A C++ type the registry can carry.
template <class T>
concept Convertible = requires { Converter<Bare<T>>::Type(); };

}  // namespace engine
