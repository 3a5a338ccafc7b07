/*
 * Turns parsed JSON into Values of the types that registered fields declare, and writes them to a
 * target object. ApplyFields walks an object of fields and passes each node to Convert, which
 * branches by kind; an inline record leads back to ApplyFields, so records nest. References are
 * looked up in context_, whose id table must be filled before the fields that use it are read, and
 * which also caches assets and holds new records. The first error ends the walk, with a message
 * that starts at the path of the offending node.
 */
#include "engine/reflect/JsonFieldReader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

// Reads numbers from an array by position or from an object by key, in the order of `keys`. The
// first `required` are compulsory; the others keep what the caller put in `out`. For Color, with 3
// of 4 required, [1, 0, 0] leaves out[3] at the preset alpha. On failure `out` may be partly
// written.
bool ReadFloats(const json& node, std::initializer_list<std::string_view> keys, std::size_t required, float* out) {
  const std::size_t n = keys.size();
  if (node.is_array()) {
    if (node.size() < required || node.size() > n) return false;
    for (std::size_t i = 0; i < node.size(); ++i) {
      if (!node[i].is_number()) return false;
      out[i] = node[i].get<float>();
    }
    return true;
  }
  // A misspelt or extra key fails the read instead of being dropped silently.
  if (!node.is_object() || UnknownKey(node, keys) != nullptr) return false;
  std::size_t i = 0;
  for (std::string_view k : keys) {
    auto it = node.find(k);
    if (it == node.end()) {
      if (i < required) return false;
    } else {
      if (!it->is_number()) return false;
      out[i] = it->get<float>();
    }
    ++i;
  }
  return true;
}

// Accepts 3 and also 3.0, which the parser stores as a float; 3.5 is refused.
bool IsIntegral(const json& node) {
  if (node.is_number_integer()) return true;
  if (!node.is_number_float()) return false;
  const double d = node.get<double>();
  return std::isfinite(d) && std::floor(d) == d;
}

}  // namespace

// Returns the first key of `node` that is not in `keys`, or null when all are known. The node must
// be an object, as array items have no keys. The pointer refers into the node and is valid only as
// long as the node is unchanged.
const std::string* UnknownKey(const json& node, std::initializer_list<std::string_view> keys) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    if (!known) return &it.key();
  }
  return nullptr;
}

// The three number types share one word, since the difference between them means nothing to the
// author of a document.
const char* JsonFieldReader::JsonKind(const json& node) {
  switch (node.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "number";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    default: return "invalid value";
  }
}

// Builds the common message, for example the path followed by ": expected number, got string".
std::string Expected(const JsonPath& path, std::string_view what, const json& got) {
  std::string s = path.str();
  s += ": expected ";
  s += what;
  s += ", got ";
  s += JsonFieldReader::JsonKind(got);
  return s;
}

// Returns false with `error` set when the node does not fit the type; `out` is assigned only on
// success. The form "return error = ..., false" used here sets the message and returns false in
// one statement.
bool JsonFieldReader::Convert(const json& node, const ValueType& type, const JsonPath& path, Value& out,
                              std::string& error) {
  switch (type.kind) {
    case ValueKind::Bool:
      if (!node.is_boolean()) return error = Expected(path, "boolean", node), false;
      out = node.get<bool>();
      return true;
    case ValueKind::Int32:
    case ValueKind::Int64: {
      if (!IsIntegral(node)) return error = Expected(path, "integer", node), false;
      // A double holds every 32-bit integer exactly, so the Int32 limits can be tested on it:
      // 2147483647 passes and 2147483648 does not. For Int64 the unsigned value itself is
      // compared, because a double cannot tell the largest 64-bit integers apart.
      const double d = node.get<double>();
      const bool narrow = type.kind == ValueKind::Int32;
      if (narrow ? (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
                 : (node.is_number_unsigned() && node.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
        error = path.str() + ": integer out of range";
        return false;
      }
      if (narrow) {
        // Read as 64 bits first and narrowed after the range test, which also handles a whole
        // number written as 3.0.
        out = static_cast<std::int32_t>(node.get<std::int64_t>());
      } else {
        out = node.get<std::int64_t>();
      }
      return true;
    }
    case ValueKind::Float:
    case ValueKind::Double:
      if (!node.is_number()) return error = Expected(path, "number", node), false;
      if (type.kind == ValueKind::Float) {
        out = node.get<float>();
      } else {
        out = node.get<double>();
      }
      return true;
    case ValueKind::String:
      if (!node.is_string()) return error = Expected(path, "string", node), false;
      out = node.get<std::string>();
      return true;
    case ValueKind::Bytes: {
      if (node.is_string()) {
        // A string gives its characters as raw bytes, with no decoding.
        const std::string& s = node.get_ref<const std::string&>();
        out = Value::Bytes(s.begin(), s.end());
        return true;
      }
      if (!node.is_array()) return error = Expected(path, "string or array of bytes", node), false;
      Value::Bytes bytes;
      for (std::size_t i = 0; i < node.size(); ++i) {
        const json& b = node[i];
        // Stricter than integer fields: 3.0 is refused here, because only numbers stored as
        // integers count.
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
          return error = Expected(path.Index(i), "byte (0 to 255)", b), false;
        bytes.push_back(static_cast<std::uint8_t>(b.get<int>()));
      }
      out = std::move(bytes);
      return true;
    }
    case ValueKind::Enum: return ConvertEnum(node, type, path, out, error);
    case ValueKind::Object: return ConvertObject(node, type, path, out, error);
    case ValueKind::List: {
      if (!node.is_array()) return error = Expected(path, "array", node), false;
      Value::List items;
      items.reserve(node.size());
      const ValueType element = type.Element();
      for (std::size_t i = 0; i < node.size(); ++i) {
        Value item;
        // One bad item fails the whole list, and the error path names its index. Lists of lists
        // work through the same recursion.
        if (!Convert(node[i], element, path.Index(i), item, error)) return false;
        items.push_back(std::move(item));
      }
      out = std::move(items);
      return true;
    }
    case ValueKind::Map: return ConvertMap(node, type, path, out, error);
    case ValueKind::Callback:
      error = path.str() + ": callbacks cannot be set from documents";
      return false;
    case ValueKind::Variant: return ConvertVariant(node, path, out, error);
    case ValueKind::Nil:
      error = path.str() + ": field has no value type";
      return false;
    // The remaining kinds are the vector, rotation, rectangle, colour and bounds types, or have no
    // document form; ConvertMath tells them apart.
    default: return ConvertMath(node, type.kind, path, out, error);
  }
}

// JSON keys are always strings, so for maps with integer keys the text is parsed; for other key
// kinds it is used as it stands.
bool JsonFieldReader::ConvertMap(const json& node, const ValueType& type, const JsonPath& path, Value& out,
                                 std::string& error) {
  if (!node.is_object()) return error = Expected(path, "object", node), false;
  const ValueKind keyKind = type.keyKind();
  const ValueType element = type.Element();
  Value::Map map;
  map.Reserve(node.size());
  for (auto it = node.begin(); it != node.end(); ++it) {
    const JsonPath entryPath = path.Key(it.key());
    Value key(it.key());
    if (keyKind == ValueKind::Int32 || keyKind == ValueKind::Int64) {
      const std::string& text = it.key();
      std::int64_t number = 0;
      // from_chars takes no leading space or plus sign and stops at the first character that is
      // not a digit. "12" is read to its end and accepted; "12a" stops at the a, so `end` falls
      // short of the text and the key is refused.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
      // The number is parsed as 64 bits for both key kinds, so "3000000000" suits an Int64 key but
      // not an Int32 one.
      const bool fits = keyKind == ValueKind::Int64 || (number >= std::numeric_limits<std::int32_t>::min() &&
                                                         number <= std::numeric_limits<std::int32_t>::max());
      if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !fits) {
        error = entryPath.str() + ": key is not an integer in range";
        return false;
      }
      key = keyKind == ValueKind::Int32 ? Value(static_cast<std::int32_t>(number)) : Value(number);
    }
    Value value;
    if (!Convert(it.value(), element, entryPath, value, error)) return false;
    map.Append(std::move(key), std::move(value));
  }
  out = std::move(map);
  return true;
}

// Takes an integer, a member name or, for flags, a list of names. An integer is checked only
// against the 32-bit range, not against the members, so unnamed values and combined flags pass.
// Without a registered enumeration only integers are accepted, as there are no names to search.
bool JsonFieldReader::ConvertEnum(const json& node, const ValueType& type, const JsonPath& path, Value& out,
                                  std::string& error) {
  const EnumInfo* info = type.enumInfo;
  const std::string what = info != nullptr ? info->name() + " name or integer" : std::string("enum integer");
  std::int32_t value = 0;
  if (IsIntegral(node)) {
    const double d = node.get<double>();
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max()) {
      error = path.str() + ": integer out of range";
      return false;
    }
    value = static_cast<std::int32_t>(d);
  } else if (node.is_string() && info != nullptr) {
    if (!info->FindValue(node.get_ref<const std::string&>(), value)) {
      error = path.str() + ": \"" + node.get<std::string>() + "\" is not a member of " + info->name();
      return false;
    }
  } else if (node.is_array() && info != nullptr && info->isFlags()) {
    // Flags enums also take a list of member names, combined.
    for (std::size_t i = 0; i < node.size(); ++i) {
      std::int32_t bit = 0;
      if (!node[i].is_string() || !info->FindValue(node[i].get_ref<const std::string&>(), bit))
        return error = Expected(path.Index(i), info->name() + " member name", node[i]), false;
      // Members of value 1 and 4 combine to 5; an empty list gives 0.
      value |= bit;
    }
  } else {
    error = Expected(path, what, node);
    return false;
  }
  out = Value::Enum(type.cppKey, value);
  return true;
}

// Tries the forms in turn: null, {"ref": id}, {"asset": address}, then an inline record. Each
// object found is checked against the field's declared type before it is stored.
bool JsonFieldReader::ConvertObject(const json& node, const ValueType& type, const JsonPath& path, Value& out,
                                    std::string& error) {
  const std::string_view typeName = TypeIds::NameOf(type.objectType);
  // May be null when the declared class is not registered. Null, ids and assets still work then,
  // because they compare type ids; only an inline record needs a class.
  const ClassInfo* declared = context_.registry->FindClass(type.objectType);
  if (node.is_null()) {
    out = Value(static_cast<Object*>(nullptr));
    return true;
  }
  if (!node.is_object()) {
    return error = Expected(path, "reference to " + std::string(typeName) + " ({\"ref\": id}, {\"asset\": address} or null)", node),
           false;
  }
  if (auto ref = node.find("ref"); ref != node.end()) {
    // The key must stand alone, so a node cannot be both a reference and a record.
    if (node.size() != 1) return error = path.str() + ": a reference has only the key \"ref\"", false;
    if (!ref->is_number_integer()) return error = Expected(path.Key("ref"), "integer id", *ref), false;
    const std::int64_t id = ref->get<std::int64_t>();
    auto target = context_.ids.find(id);
    if (target == context_.ids.end()) {
      error = path.str() + ": no object with id " + std::to_string(id) + " in this document";
      return false;
    }
    // A reference to an object that was left out becomes null rather than an error, so the rest of
    // the document can still be read.
    if (target->second.skipped) {
      out = Value(static_cast<Object*>(nullptr));
      return true;
    }
    // The type comes from the id table, so the check does not need to touch the object.
    if (!TypeIds::IsA(target->second.type, type.objectType)) {
      error = path.str() + ": id " + std::to_string(id) + " is a " + std::string(TypeIds::NameOf(target->second.type)) +
              ", expected " + std::string(typeName);
      return false;
    }
    out = Value(target->second.object);
    return true;
  }
  if (auto asset = node.find("asset"); asset != node.end()) {
    if (node.size() != 1) return error = path.str() + ": an asset reference has only the key \"asset\"", false;
    if (!asset->is_string()) return error = Expected(path.Key("asset"), "address string", *asset), false;
    const std::string& address = asset->get_ref<const std::string&>();
    auto cached = context_.assets.find(address);
    if (cached != context_.assets.end()) {
      // Checked again on a cache hit, because the address may first have been used by a field of
      // another type.
      if (!TypeIds::IsA(cached->second->GetTypeId(), type.objectType)) {
        error = path.str() + ": asset \"" + address + "\" is a " + std::string(TypeIds::NameOf(cached->second->GetTypeId())) +
                ", expected " + std::string(typeName);
        return false;
      }
      out = Value(cached->second.get());
      return true;
    }
    if (context_.resolver == nullptr) {
      error = path.str() + ": asset \"" + address + "\" cannot be resolved (no asset resolver)";
      return false;
    }
    std::string why;
    // The resolver is asked for the declared type, but its answer is still checked below. Only an
    // asset that passes is cached; a failed address is asked for again next time.
    Ref<Object> found = context_.resolver->Resolve(address, type.objectType, why);
    if (found == nullptr) {
      error = path.str() + ": asset \"" + address + "\": " + (why.empty() ? "not found" : why);
      return false;
    }
    if (!TypeIds::IsA(found->GetTypeId(), type.objectType)) {
      error = path.str() + ": asset \"" + address + "\" is a " + std::string(TypeIds::NameOf(found->GetTypeId())) +
              ", expected " + std::string(typeName);
      return false;
    }
    // Stored before the Ref is moved into the cache, since the move empties `found`. The cache
    // then keeps the asset alive, and later fields with the same address get the same object.
    out = Value(found.get());
    context_.assets.emplace(address, std::move(found));
    return true;
  }
  // Inline record: {"type": "Name" (optional), "fields": {...}}.
  const ClassInfo* cls = declared;
  // "type" lets a field of a base class hold a derived record; without it the declared class is
  // used. The named class must be the declared type or derive from it.
  if (auto t = node.find("type"); t != node.end()) {
    if (!t->is_string()) return error = Expected(path.Key("type"), "class name", *t), false;
    cls = context_.registry->FindClass(t->get_ref<const std::string&>());
    if (cls == nullptr) return error = path.Key("type").str() + ": unknown class \"" + t->get<std::string>() + "\"", false;
    if (!TypeIds::IsA(cls->type(), type.objectType)) {
      error = path.Key("type").str() + ": " + cls->name() + " is not a " + std::string(typeName);
      return false;
    }
  }
  // Inline objects are for record classes only; other classes must be named by id or address,
  // which is why the message lists those forms.
  if (cls == nullptr || !cls->isRecord() || !cls->canCreate()) {
    error = Expected(path, "reference to " + std::string(typeName) + " ({\"ref\": id}, {\"asset\": address} or null)", node);
    return false;
  }
  return ConvertRecord(node, *cls, path, out, error);
}

// Creates and fills a record when context_.building is set. Otherwise `record` stays null and
// ApplyFields only converts the values, so a document can be checked without creating its records.
bool JsonFieldReader::ConvertRecord(const json& node, const ClassInfo& cls, const JsonPath& path, Value& out,
                                    std::string& error) {
  if (const std::string* key = UnknownKey(node, {"type", "fields"}))
    return error = path.Key(*key).str() + ": unknown key", false;
  // A missing "fields" counts as an empty object and the record keeps its defaults. It is static
  // so that `f` has something lasting to refer to.
  static const json kNoFields = json::object();
  auto fields = node.find("fields");
  const json& f = fields != node.end() ? *fields : kNoFields;
  Ref<Object> record;
  if (context_.building) {
    record = cls.Create();
    // `record` gives up its reference when this call returns; the one in context_.created goes on
    // holding the object.
    context_.created.push_back(record);
  }
  if (!ApplyFields(f, cls, record.get(), path.Key("fields"), error)) return false;
  cls.NotifyAfterDeserialize(record.get());
  out = Value(record.get());
  return true;
}

// Each case presets `f` if needed, reads the numbers and copies them into the engine type.
bool JsonFieldReader::ConvertMath(const json& node, ValueKind kind, const JsonPath& path, Value& out,
                                  std::string& error) {
  float f[4] = {0, 0, 0, 0};
  switch (kind) {
    case ValueKind::Vector2: {
      if (!ReadFloats(node, {"x", "y"}, 2, f)) return error = Expected(path, "Vector2 ([x, y] or {\"x\", \"y\"})", node), false;
      Vector2 v;
      v.x = f[0], v.y = f[1];
      out = v;
      return true;
    }
    case ValueKind::Vector3: {
      if (!ReadFloats(node, {"x", "y", "z"}, 3, f))
        return error = Expected(path, "Vector3 ([x, y, z] or {\"x\", \"y\", \"z\"})", node), false;
      Vector3 v;
      v.x = f[0], v.y = f[1], v.z = f[2];
      out = v;
      return true;
    }
    case ValueKind::Vector4: {
      if (!ReadFloats(node, {"x", "y", "z", "w"}, 4, f))
        return error = Expected(path, "Vector4 ([x, y, z, w] or {\"x\", \"y\", \"z\", \"w\"})", node), false;
      Vector4 v;
      v.x = f[0], v.y = f[1], v.z = f[2], v.w = f[3];
      out = v;
      return true;
    }
    case ValueKind::Vector2Int:
    case ValueKind::Vector3Int: {
      const bool three = kind == ValueKind::Vector3Int;
      const bool ok = three ? ReadFloats(node, {"x", "y", "z"}, 3, f) : ReadFloats(node, {"x", "y"}, 2, f);
      bool integral = ok;
      // The loop covers all four slots; those a two or three part vector does not use are still 0
      // and so count as whole.
      for (float c : f) integral = integral && std::floor(c) == c;
      if (!integral) return error = Expected(path, three ? "Vector3Int (3 integers)" : "Vector2Int (2 integers)", node), false;
      if (three) {
        Vector3Int v;
        v.x = static_cast<int>(f[0]), v.y = static_cast<int>(f[1]), v.z = static_cast<int>(f[2]);
        out = v;
      } else {
        Vector2Int v;
        v.x = static_cast<int>(f[0]), v.y = static_cast<int>(f[1]);
        out = v;
      }
      return true;
    }
    case ValueKind::Quaternion: {
      // Three numbers are Euler degrees, four a quaternion (x, y, z, w).
      if (node.is_array() && node.size() == 3 && ReadFloats(node, {"x", "y", "z"}, 3, f)) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
      }
      if (node.is_object() && node.size() == 1 && node.contains("euler")) {
        if (!ReadFloats(node["euler"], {"x", "y", "z"}, 3, f))
          return error = Expected(path.Key("euler"), "Euler degrees [x, y, z]", node["euler"]), false;
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
      }
      if (!ReadFloats(node, {"x", "y", "z", "w"}, 4, f))
        return error = Expected(path, "rotation (Euler degrees [x, y, z] or quaternion [x, y, z, w])", node), false;
      Quaternion q;
      q.x = f[0], q.y = f[1], q.z = f[2], q.w = f[3];
      out = q;
      return true;
    }
    case ValueKind::Rect: {
      if (!ReadFloats(node, {"x", "y", "width", "height"}, 4, f))
        return error = Expected(path, "Rect ([x, y, width, height] or object)", node), false;
      Rect r;
      r.x = f[0], r.y = f[1], r.width = f[2], r.height = f[3];
      out = r;
      return true;
    }
    case ValueKind::Color: {
      f[3] = 1;  // alpha defaults to opaque
      if (!ReadFloats(node, {"r", "g", "b", "a"}, 3, f))
        return error = Expected(path, "Color ([r, g, b] or [r, g, b, a], 0 to 1)", node), false;
      Color c;
      c.r = f[0], c.g = f[1], c.b = f[2], c.a = f[3];
      out = c;
      return true;
    }
    case ValueKind::Color32: {
      // Alpha defaults to 255, opaque. The loop then tests all four channels, so 12.5, -1 and 256
      // are refused before the casts to a byte could cut them down.
      f[3] = 255;
      bool ok = ReadFloats(node, {"r", "g", "b", "a"}, 3, f);
      for (float c : f) ok = ok && std::floor(c) == c && c >= 0 && c <= 255;
      if (!ok) return error = Expected(path, "Color32 ([r, g, b] or [r, g, b, a], 0 to 255)", node), false;
      Color32 c;
      c.r = static_cast<std::uint8_t>(f[0]), c.g = static_cast<std::uint8_t>(f[1]);
      c.b = static_cast<std::uint8_t>(f[2]), c.a = static_cast<std::uint8_t>(f[3]);
      out = c;
      return true;
    }
    case ValueKind::Bounds: {
      float center[3] = {0, 0, 0}, size[3] = {0, 0, 0};
      // The contains tests come before node["center"] and node["size"], because operator[] on a
      // const json object requires the key to exist. With the size fixed at 2, no other key can be
      // present.
      bool ok = node.is_object() && node.size() == 2 && node.contains("center") && node.contains("size") &&
                ReadFloats(node["center"], {"x", "y", "z"}, 3, center) && ReadFloats(node["size"], {"x", "y", "z"}, 3, size);
      if (!ok) return error = Expected(path, "Bounds ({\"center\": [x, y, z], \"size\": [x, y, z]})", node), false;
      Vector3 c, s;
      c.x = center[0], c.y = center[1], c.z = center[2];
      s.x = size[0], s.y = size[1], s.z = size[2];
      out = Bounds(c, s);
      return true;
    }
    default:
      error = path.str() + ": " + std::string(KindName(kind)) + " values are not supported in documents";
      return false;
  }
}

// No type is declared here, so the JSON value decides the kind: 5 becomes Int32, 3000000000 Int64
// and 5.0 Double. Arrays become lists whose items may differ in kind.
bool JsonFieldReader::ConvertVariant(const json& node, const JsonPath& path, Value& out, std::string& error) {
  switch (node.type()) {
    // Gives Nil, whereas null in an object field gives a null object reference.
    case json::value_t::null: out = Value(); return true;
    case json::value_t::boolean: out = node.get<bool>(); return true;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      const std::int64_t i = node.get<std::int64_t>();
      if (i >= INT32_MIN && i <= INT32_MAX) {
        out = static_cast<std::int32_t>(i);
      } else {
        out = i;
      }
      return true;
    }
    case json::value_t::number_float: out = node.get<double>(); return true;
    case json::value_t::string: out = node.get<std::string>(); return true;
    case json::value_t::array: {
      Value::List items;
      for (std::size_t i = 0; i < node.size(); ++i) {
        Value item;
        if (!ConvertVariant(node[i], path.Index(i), item, error)) return false;
        items.push_back(std::move(item));
      }
      out = std::move(items);
      return true;
    }
    default:
      // A JSON object is read as a reference to any Object, so it must be an id, an asset or a
      // record; free-form keys are refused.
      return ConvertObject(node, ValueType::ObjectOf(Object::StaticTypeId()), path, out, error);
  }
}

// Sets the fields the document names; the others keep their values. With a null target it converts
// and checks the values but writes nothing. Fields are written one by one, so after an error the
// earlier ones stay changed.
bool JsonFieldReader::ApplyFields(const json& fields, const ClassInfo& cls, Object* target, const JsonPath& path,
                                  std::string& error) {
  if (!fields.is_object()) return error = Expected(path, "object of fields", fields), false;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const JsonPath fieldPath = path.Key(it.key());
    const FieldInfo* field = cls.FindField(it.key());
    // A field that is registered but not serialised is reported just like an unknown one.
    if (field == nullptr || !field->isSerialized()) {
      error = fieldPath.str() + ": unknown field of " + cls.name();
      return false;
    }
    Value value;
    if (!Convert(it.value(), field->type(), fieldPath, value, error)) return false;
    if (target != nullptr) {
      std::string why;
      // A setter can still refuse a value of the right type; its reason is passed on with the path
      // in front.
      if (!field->SetValue(target, value, &why)) {
        error = fieldPath.str() + ": " + why;
        return false;
      }
    }
  }
  return true;
}

}  // namespace engine
