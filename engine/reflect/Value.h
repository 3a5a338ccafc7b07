#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"
#include "engine/reflect/ScriptCallable.h"
#include "engine/reflect/ValueKind.h"
#include "engine/reflect/ValueMap.h"

namespace engine {

struct EnumValue {
  const void* enumKey = nullptr;  // ValueType::cppKey of the enumeration
  std::int32_t value = 0;
  friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

// A dynamic value of any ValueKind (except Variant). Used by the JSON loader,
// by-name calls, Instantiate's field copies and tests; bound calls from
// scripts do not go through it.
class Value {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using List = std::vector<Value>;
  using Map = ValueMap;

  Value() = default;
  Value(bool v) : data_(v) {}
  Value(std::int32_t v) : data_(v) {}
  Value(std::int64_t v) : data_(v) {}
  Value(float v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(Bytes v) : data_(std::move(v)) {}
  Value(std::span<const std::uint8_t> v) : data_(Bytes(v.begin(), v.end())) {}
  Value(Object* v) : data_(Ref<Object>(v)) {}
  template <class T>
  Value(const Ref<T>& v) : data_(Ref<Object>(v.get())) {}
  Value(EnumValue v) : data_(v) {}
  Value(const Vector2& v) : data_(v) {}
  Value(const Vector3& v) : data_(v) {}
  Value(const Vector4& v) : data_(v) {}
  Value(const Vector2Int& v) : data_(v) {}
  Value(const Vector3Int& v) : data_(v) {}
  Value(const Quaternion& v) : data_(v) {}
  Value(const Matrix4x4& v) : data_(v) {}
  Value(const Bounds& v) : data_(v) {}
  Value(const Rect& v) : data_(v) {}
  Value(const Color& v) : data_(v) {}
  Value(const Color32& v) : data_(v) {}
  Value(List v) : data_(std::move(v)) {}
  Value(Map v) : data_(std::move(v)) {}
  Value(Ref<ScriptCallable> v) : data_(std::move(v)) {}

  static Value Enum(const void* enumKey, std::int32_t value) { return Value(EnumValue{enumKey, value}); }
  static Value Callback(Ref<ScriptCallable> callable) { return Value(std::move(callable)); }
  // A math value of `kind` copied from `data` (which points to that math type).
  static Value FromMath(ValueKind kind, const void* data);

  ValueKind kind() const noexcept { return static_cast<ValueKind>(data_.index()); }
  bool isNil() const noexcept { return kind() == ValueKind::Nil; }
  bool isNumber() const noexcept { return IsNumberKind(kind()); }

  // Exact access: nullptr when the value holds another kind.
  template <class T>
  const T* Get() const noexcept {
    return std::get_if<T>(&data_);
  }
  template <class T>
  T* Get() noexcept {
    return std::get_if<T>(&data_);
  }

  // Converting access for numbers: any number kind or enum converts; false otherwise.
  bool ToInt64(std::int64_t& out) const noexcept;
  bool ToDouble(double& out) const noexcept;
  // The object held, or nullptr (also for non-object kinds).
  Object* AsObject() const noexcept;
  // Address of the math struct held, or nullptr when not a math kind.
  const void* MathData() const noexcept;

  // Short text for logs and test failures: 3, "text", Transform#12, [1, 2], {"a": 1}, ...
  std::string ToString() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  // Alternatives in ValueKind order, so index() is the kind.
  std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, Bytes,
               Ref<Object>, EnumValue, Vector2, Vector3, Vector4, Vector2Int, Vector3Int, Quaternion,
               Matrix4x4, Bounds, Rect, Color, Color32, List, Map, Ref<ScriptCallable>>
      data_;
};

}  // namespace engine
