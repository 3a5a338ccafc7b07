/*
 * Reads typed arguments out of a borrowed array of Values. ValueAccepts holds the matching rules
 * and calls itself for container elements; Accepts applies them to an argument, and several Read
 * methods run them before converting, so that a check and a read agree. Every Read goes through
 * At, which yields nullptr outside the array, and returns false without writing its output when
 * the argument is missing or does not fit. DescribeMismatch applies the same rules again to find
 * the element that was refused. The reader owns nothing, so the array must outlive it and any
 * views it gives out.
 */
#include "engine/reflect/ValueArgReader.h"

#include <cstring>
#include <limits>

namespace engine {
namespace {

bool ObjectAccepted(const Value& v, TypeId required) {
  // Liveness is tested first, so the type of a destroyed object is never asked for. A required
  // type of kNoType admits an object of any class.
  Object* o = v.AsObject();
  // A destroyed object reads as nil, which every object parameter takes.
  return !IsAlive(o) || required == kNoType || TypeIds::IsA(o->GetTypeId(), required);
}

// Zero means "not a math kind"; ReadMath relies on that to refuse such kinds before copying.
std::size_t MathSize(ValueKind kind) {
  switch (kind) {
    case ValueKind::Vector2: return sizeof(Vector2);
    case ValueKind::Vector3: return sizeof(Vector3);
    case ValueKind::Vector4: return sizeof(Vector4);
    case ValueKind::Vector2Int: return sizeof(Vector2Int);
    case ValueKind::Vector3Int: return sizeof(Vector3Int);
    case ValueKind::Quaternion: return sizeof(Quaternion);
    case ValueKind::Matrix4x4: return sizeof(Matrix4x4);
    case ValueKind::Bounds: return sizeof(Bounds);
    case ValueKind::Rect: return sizeof(Rect);
    case ValueKind::Color: return sizeof(Color);
    case ValueKind::Color32: return sizeof(Color32);
    default: return 0;
  }
}

}  // namespace

// Tests without converting anything. For a container the whole content is walked, nested levels
// included, so the cost grows with the number of elements.
bool ValueArgReader::ValueAccepts(const Value& v, const ValueType& type) {
  const ValueKind have = v.kind();
  switch (type.kind) {
    case ValueKind::Variant: return true;
    case ValueKind::Nil: return have == ValueKind::Nil;
    case ValueKind::Bool: return have == ValueKind::Bool;
    case ValueKind::Int32: {
      std::int64_t i;
      // ToInt64 has already refused fractions, so this only adds the range: 2147483647.0 passes,
      // 2147483648 and 1.5 do not.
      return v.ToInt64(i) && i >= std::numeric_limits<std::int32_t>::min() &&
             i <= std::numeric_limits<std::int32_t>::max();
    }
    case ValueKind::Int64: {
      std::int64_t i;
      return v.ToInt64(i);
    }
    case ValueKind::Float:
    case ValueKind::Double: return v.isNumber() || have == ValueKind::Enum;
    case ValueKind::String: return have == ValueKind::String;
    case ValueKind::Bytes: return have == ValueKind::Bytes || have == ValueKind::String;
    case ValueKind::Object: return have == ValueKind::Nil || (have == ValueKind::Object && ObjectAccepted(v, type.objectType));
    case ValueKind::Enum: {
      // An enum value is judged by its key alone, so one from another enumeration is refused even
      // if its number would fit. A plain number only has to fit in 32 bits; it is not compared
      // with the declared entries.
      if (have == ValueKind::Enum) return v.Get<EnumValue>()->enumKey == type.cppKey;
      std::int64_t i;
      return v.ToInt64(i) && i >= std::numeric_limits<std::int32_t>::min() &&
             i <= std::numeric_limits<std::int32_t>::max();
    }
    case ValueKind::Callback: return have == ValueKind::Nil || have == ValueKind::Callback;
    case ValueKind::List: {
      const Value::List* list = v.Get<Value::List>();
      if (list == nullptr) return false;
      const ValueType element = type.Element();
      // An empty list passes for every element type, as there is nothing to refuse.
      for (const Value& item : *list) {
        if (!ValueAccepts(item, element)) return false;
      }
      return true;
    }
    case ValueKind::Map: return MapAccepts(v, type);
    default: return have == type.kind;  // math kinds
  }
}

bool ValueArgReader::MapAccepts(const Value& v, const ValueType& type) {
  const ValueType key = type.Key();
  const ValueType element = type.Element();
  if (const Value::Map* map = v.Get<Value::Map>()) {
    for (std::size_t i = 0; i < map->size(); ++i) {
      if (!ValueAccepts(map->keys()[i], key) || !ValueAccepts(map->values()[i], element)) return false;
    }
    return true;
  }
  const Value::List* list = v.Get<Value::List>();
  if (list == nullptr) return false;
  // This must come before the key test, so that an empty list is accepted even for a map with
  // string keys.
  if (list->empty()) return true;
  // A list's keys are its positions, which are integers. ["a", "b"] thus fits a map from Int32 to
  // String but not one from String to String.
  if (key.kind != ValueKind::Int32 && key.kind != ValueKind::Int64 && key.kind != ValueKind::Variant) return false;
  for (const Value& item : *list) {
    if (!ValueAccepts(item, element)) return false;
  }
  return true;
}

// A missing argument and a stored nil both give Nil here. Accepts tells them apart: it refuses a
// missing argument even for a Variant.
ValueKind ValueArgReader::KindAt(int index) const {
  const Value* v = At(index);
  return v != nullptr ? v->kind() : ValueKind::Nil;
}

bool ValueArgReader::Accepts(int index, const ValueType& type) const {
  const Value* v = At(index);
  return v != nullptr && ValueAccepts(*v, type);
}

bool ValueArgReader::ReadBool(int index, bool& out) {
  const Value* v = At(index);
  if (v == nullptr || v->Get<bool>() == nullptr) return false;
  out = *v->Get<bool>();
  return true;
}

bool ValueArgReader::ReadInt32(int index, std::int32_t& out) {
  const Value* v = At(index);
  // The check guarantees that ToInt64 succeeds below and that the cast to 32 bits loses nothing.
  if (v == nullptr || !ValueAccepts(*v, ValueType::Of(ValueKind::Int32))) return false;
  std::int64_t i = 0;
  v->ToInt64(i);
  out = static_cast<std::int32_t>(i);
  return true;
}

bool ValueArgReader::ReadInt64(int index, std::int64_t& out) {
  const Value* v = At(index);
  return v != nullptr && v->ToInt64(out);
}

// Goes through double, so an Int64 or Double argument may be rounded to the nearest float.
bool ValueArgReader::ReadFloat(int index, float& out) {
  double d = 0;
  if (!ReadDouble(index, d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool ValueArgReader::ReadDouble(int index, double& out) {
  const Value* v = At(index);
  return v != nullptr && v->ToDouble(out);
}

// The view points into the stored string, so it is valid only while that Value is alive and
// unchanged.
bool ValueArgReader::ReadString(int index, std::string_view& out) {
  const Value* v = At(index);
  if (v == nullptr || v->Get<std::string>() == nullptr) return false;
  out = *v->Get<std::string>();
  return true;
}

bool ValueArgReader::ReadBytes(int index, std::span<const std::uint8_t>& out) {
  const Value* v = At(index);
  if (v == nullptr) return false;
  if (const Value::Bytes* b = v->Get<Value::Bytes>()) {
    out = *b;
    return true;
  }
  // A string's characters are exposed as bytes in place, without a copy. As with a Bytes value,
  // the span lasts only as long as the Value does.
  if (const std::string* s = v->Get<std::string>()) {
    out = {reinterpret_cast<const std::uint8_t*>(s->data()), s->size()};
    return true;
  }
  return false;
}

// Success does not mean there is an object: nil and a destroyed object both return true with out
// set to nullptr, so callers must test the pointer as well.
bool ValueArgReader::ReadObject(int index, TypeId required, Object*& out) {
  const Value* v = At(index);
  if (v == nullptr || !ValueAccepts(*v, ValueType::ObjectOf(required))) return false;
  Object* o = v->AsObject();
  out = IsAlive(o) ? o : nullptr;
  return true;
}

bool ValueArgReader::ReadEnum(int index, const void* enumKey, std::int32_t& out) {
  const Value* v = At(index);
  // The temporary type only carries the key to ValueAccepts, which compares keys by address; its
  // enumInfo is not needed.
  ValueType t = ValueType::Of(ValueKind::Enum);
  t.cppKey = enumKey;
  if (v == nullptr || !ValueAccepts(*v, t)) return false;
  std::int64_t i = 0;
  v->ToInt64(i);
  out = static_cast<std::int32_t>(i);
  return true;
}

// No conversion between math kinds takes place, and out must have room for the struct that kind
// names. The size test matters for kinds such as String, where MathData returns nullptr and must
// not reach memcpy.
bool ValueArgReader::ReadMath(int index, ValueKind kind, void* out) {
  const Value* v = At(index);
  if (v == nullptr || v->kind() != kind || MathSize(kind) == 0) return false;
  std::memcpy(out, v->MathData(), MathSize(kind));
  return true;
}

bool ValueArgReader::ReadList(int index, const ValueType& elementType,
                              FunctionRef<bool(ArgReader& elements)> visit) {
  const Value* v = At(index);
  // All elements are checked before visit runs, so the visitor never starts on a list that later
  // turns out not to fit. The nested reader lives only for the duration of the call, and the
  // result is whatever visit returns.
  if (v == nullptr || !ValueAccepts(*v, ValueType::ListOf(elementType))) return false;
  ValueArgReader items(*v->Get<Value::List>());
  return visit(items);
}

bool ValueArgReader::ReadMap(int index, const ValueType& mapType,
                             FunctionRef<bool(ArgReader& keys, ArgReader& values)> visit) {
  const Value* v = At(index);
  if (v == nullptr || !ValueAccepts(*v, mapType)) return false;
  if (const Value::Map* map = v->Get<Value::Map>()) {
    // Both readers use the same index for one entry: key i belongs to value i.
    ValueArgReader keys(map->keys());
    ValueArgReader values(map->values());
    return visit(keys, values);
  }
  // A list: its positions, from 1, are the keys.
  const Value::List& list = *v->Get<Value::List>();
  // The keys reader only borrows this vector, so it is filled completely first and stays alive
  // until visit returns. For ["a", "b"] it holds 1 and 2, while the readers themselves are still
  // indexed from 0; an empty list gives two empty readers.
  std::vector<Value> positions;
  positions.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) positions.emplace_back(static_cast<std::int64_t>(i + 1));
  ValueArgReader keys(positions);
  ValueArgReader values(list);
  return visit(keys, values);
}

bool ValueArgReader::ReadCallback(int index, Ref<ScriptCallable>& out) {
  const Value* v = At(index);
  if (v == nullptr) return false;
  // Nil is a successful read of "no function", whereas a missing argument returns false and leaves
  // out as it was.
  if (v->isNil()) {
    out = nullptr;
    return true;
  }
  const Ref<ScriptCallable>* c = v->Get<Ref<ScriptCallable>>();
  if (c == nullptr) return false;
  out = *c;
  return true;
}

// Copies the Value as it is, whatever its kind, so a stored nil also returns true.
bool ValueArgReader::ReadValue(int index, Value& out) {
  const Value* v = At(index);
  if (v == nullptr) return false;
  out = *v;
  return true;
}

// Names the first element that does not fit, or just the argument's own kind when no element is to
// blame. A list passed for a map with string keys, for example, may hold only acceptable elements
// and is then described simply by its kind.
std::string ValueArgReader::DescribeMismatch(int index, const ValueType& expected) const {
  const Value* v = At(index);
  const std::string kind(KindName(KindAt(index)));
  if (v == nullptr) return kind;
  if (const Value::Map* map = v->Get<Value::Map>(); map != nullptr && expected.kind == ValueKind::Map) {
    for (std::size_t i = 0; i < map->size(); ++i) {
      const Value& key = map->keys()[i];
      if (!ValueAccepts(key, expected.Key())) return "a map with key " + key.ToString();
      if (!ValueAccepts(map->values()[i], expected.Element())) {
        return "a map with " + std::string(KindName(map->values()[i].kind())) + " at key " + key.ToString();
      }
    }
  }
  // IsContainer lets a list be examined when a map was expected too, since lists can stand in for
  // maps. The reported index counts from 1: for [1, "x"] against a list of Int32 it is 2.
  if (const Value::List* list = v->Get<Value::List>(); list != nullptr && ValueType::IsContainer(expected.kind)) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!ValueAccepts((*list)[i], expected.Element())) {
        return "a list with " + std::string(KindName((*list)[i].kind())) + " at index " + std::to_string(i + 1);
      }
    }
  }
  return kind;
}

}  // namespace engine
