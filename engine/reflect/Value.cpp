/*
 * Implements conversion, printing and comparison for the variant inside Value. Each operation
 * either switches on kind(), which is the index of the variant's active alternative, or visits the
 * variant and picks a branch at compile time by the held type. Lists and maps are handled by
 * recursion, since their elements are Values too. The conversions report failure through their
 * result and leave the output untouched, so callers must test it first.
 */
#include "engine/reflect/Value.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Selects the alternatives whose address MathData may expose. A math type left out of this list
// would still be stored and printed, but MathData would return nullptr for it.
template <class T>
constexpr bool kIsMath =
    std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4> ||
    std::is_same_v<T, Vector2Int> || std::is_same_v<T, Vector3Int> || std::is_same_v<T, Quaternion> ||
    std::is_same_v<T, Matrix4x4> || std::is_same_v<T, Bounds> || std::is_same_v<T, Rect> ||
    std::is_same_v<T, Color> || std::is_same_v<T, Color32>;

// Formats with %g, so six significant digits are kept and trailing zeros dropped: {1, 2.5} becomes
// "(1, 2.5)". The longest piece, a separator plus a number such as -1.79769e+308, fits well within
// the 32 bytes.
std::string Floats(std::initializer_list<double> values) {
  std::string s = "(";
  bool first = true;
  for (double v : values) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%g", first ? "" : ", ", v);
    s += buf;
    first = false;
  }
  return s + ")";
}

std::string MathText(const Vector2& v) { return Floats({v.x, v.y}); }
std::string MathText(const Vector3& v) { return Floats({v.x, v.y, v.z}); }
std::string MathText(const Vector4& v) { return Floats({v.x, v.y, v.z, v.w}); }
std::string MathText(const Vector2Int& v) { return Floats({double(v.x), double(v.y)}); }
std::string MathText(const Vector3Int& v) { return Floats({double(v.x), double(v.y), double(v.z)}); }
std::string MathText(const Quaternion& v) { return Floats({v.x, v.y, v.z, v.w}); }
std::string MathText(const Matrix4x4&) { return "Matrix4x4"; }
std::string MathText(const Bounds& v) {
  return "Bounds" + MathText(v.center()) + MathText(v.extents());
}
std::string MathText(const Rect& v) { return Floats({v.x, v.y, v.width, v.height}); }
std::string MathText(const Color& v) { return Floats({v.r, v.g, v.b, v.a}); }
std::string MathText(const Color32& v) { return Floats({double(v.r), double(v.g), double(v.b), double(v.a)}); }

}  // namespace

// The kind alone decides how data is read, so data must point to a live struct of exactly that
// type. For a kind that is not a math kind, data is not touched and the result is nil.
Value Value::FromMath(ValueKind kind, const void* data) {
  switch (kind) {
    case ValueKind::Vector2: return Value(*static_cast<const Vector2*>(data));
    case ValueKind::Vector3: return Value(*static_cast<const Vector3*>(data));
    case ValueKind::Vector4: return Value(*static_cast<const Vector4*>(data));
    case ValueKind::Vector2Int: return Value(*static_cast<const Vector2Int*>(data));
    case ValueKind::Vector3Int: return Value(*static_cast<const Vector3Int*>(data));
    case ValueKind::Quaternion: return Value(*static_cast<const Quaternion*>(data));
    case ValueKind::Matrix4x4: return Value(*static_cast<const Matrix4x4*>(data));
    case ValueKind::Bounds: return Value(*static_cast<const Bounds*>(data));
    case ValueKind::Rect: return Value(*static_cast<const Rect*>(data));
    case ValueKind::Color: return Value(*static_cast<const Color*>(data));
    case ValueKind::Color32: return Value(*static_cast<const Color32*>(data));
    default: return Value();
  }
}

bool Value::ToInt64(std::int64_t& out) const noexcept {
  switch (kind()) {
    case ValueKind::Int32: out = *Get<std::int32_t>(); return true;
    case ValueKind::Int64: out = *Get<std::int64_t>(); return true;
    case ValueKind::Enum: out = Get<EnumValue>()->value; return true;
    case ValueKind::Float:
    case ValueKind::Double: {
      double d = 0;
      ToDouble(d);
      // Only integral values within range convert to an integer.
      if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) || std::floor(d) != d) return false;
      out = static_cast<std::int64_t>(d);
      return true;
    }
    default: return false;
  }
}

bool Value::ToDouble(double& out) const noexcept {
  switch (kind()) {
    case ValueKind::Int32: out = *Get<std::int32_t>(); return true;
    // Integers beyond 2^53 in magnitude may be rounded: 9007199254740993 becomes 9007199254740992.
    case ValueKind::Int64: out = static_cast<double>(*Get<std::int64_t>()); return true;
    case ValueKind::Float: out = *Get<float>(); return true;
    case ValueKind::Double: out = *Get<double>(); return true;
    case ValueKind::Enum: out = Get<EnumValue>()->value; return true;
    default: return false;
  }
}

// The pointer is borrowed from the Ref held by this Value. No liveness check is made here, so
// callers that care apply IsAlive themselves, as ValueArgReader does.
Object* Value::AsObject() const noexcept {
  const Ref<Object>* r = Get<Ref<Object>>();
  return r != nullptr ? r->get() : nullptr;
}

// The address points into this Value's own storage, so it is valid only until the Value is
// assigned to, moved or destroyed.
const void* Value::MathData() const noexcept {
  return std::visit(
      [](const auto& v) -> const void* {
        if constexpr (kIsMath<std::decay_t<decltype(v)>>) {
          return &v;
        } else {
          return nullptr;
        }
      },
      data_);
}

// The branches are chosen per alternative at compile time, and whatever reaches the last one needs
// a MathText overload. A new variant alternative without a branch or an overload therefore fails
// to compile instead of printing nothing.
std::string Value::ToString() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "nil";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
          return buf;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + v + "\"";
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return "bytes[" + std::to_string(v.size()) + "]";
        } else if constexpr (std::is_same_v<T, Ref<Object>>) {
          if (v == nullptr) return "null";
          // The name is added only when there is one: Transform#12 without, Transform#12 "Door"
          // with.
          return std::string(TypeIds::NameOf(v->GetTypeId())) + "#" + std::to_string(v->GetInstanceID()) +
                 (v->name().empty() ? "" : " \"" + v->name() + "\"");
        } else if constexpr (std::is_same_v<T, EnumValue>) {
          return "enum " + std::to_string(v.value);
        } else if constexpr (std::is_same_v<T, List>) {
          std::string s = "[";
          for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i].ToString();
          return s + "]";
        } else if constexpr (std::is_same_v<T, Map>) {
          std::string s = "{";
          for (std::size_t i = 0; i < v.size(); ++i) {
            // keys() and values() are parallel, so index i in both belongs to the same entry.
            s += (i ? ", " : "") + v.keys()[i].ToString() + ": " + v.values()[i].ToString();
          }
          return s + "}";
        } else if constexpr (std::is_same_v<T, Ref<ScriptCallable>>) {
          return v == nullptr ? "null function" : "function";
        } else {
          return MathText(v);
        }
      },
      data_);
}

// Kinds must match exactly, with no numeric conversion: an Int32 1 differs from an Int64 1 and
// from a Double 1.0. Lists compare element by element through this same operator, and a NaN is
// unequal even to itself.
bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  return std::visit(
      [&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        // The kind test above guarantees that b holds the same alternative, so get_if cannot
        // return null here. Dropping that test would make this a null dereference.
        const T& y = *std::get_if<T>(&b.data_);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, Ref<Object>> || std::is_same_v<T, Ref<ScriptCallable>>) {
          // Objects and functions are equal only when they are the same instance; their contents
          // are not compared.
          return x.get() == y.get();
        } else {
          return x == y;
        }
      },
      a.data_);
}

}  // namespace engine
