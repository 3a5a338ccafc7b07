/*
 * Turns the bytes of a schema bundle into linked types and protocols, then answers lookups by name
 * or tag and prints a listing. Loading runs in passes: the top-level records are located, types
 * are read into raw entries, the type vector is sized, fields are built with pointers into it, and
 * map and index keys are resolved last. Protocols follow because they point at types too. A
 * malformed entry in one of these passes makes the load return nullptr, so no half-built schema
 * reaches the caller.
 */
#include "luamodules/sproto/Schema.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "luamodules/sproto/StructReader.h"

namespace corvane::sproto {

namespace {

// Builtin codes of the bundle's field entries.
constexpr std::int64_t kBuiltinInteger = 0;
constexpr std::int64_t kBuiltinBoolean = 1;
constexpr std::int64_t kBuiltinString = 2;
constexpr std::int64_t kBuiltinDouble = 3;
// 10^18 still fits a signed 64-bit integer, 10^19 does not.
constexpr int kMaxDecimalDigits = 18;

// Small non-negative numbers arrive inline; others come as a little-endian block of 4 or 8 bytes.
// The 4-byte form goes through int32_t so the sign is extended: FF FF FF FF gives -1, not
// 4294967295. A block of another length is an error.
bool RecordInteger(const WireRecord& r, std::int64_t& out) {
  if (!r.hasData) {
    out = r.value;
    return true;
  }
  if (r.size == 4) {
    out = static_cast<std::int32_t>(ReadU32(r.data));
    return true;
  }
  if (r.size == 8) {
    out = static_cast<std::int64_t>(static_cast<std::uint64_t>(ReadU32(r.data)) |
                                    (static_cast<std::uint64_t>(ReadU32(r.data + 4)) << 32));
    return true;
  }
  return false;
}

// Booleans exist only as inline values, so a record with a data block is rejected.
bool RecordBoolean(const WireRecord& r, bool& out) {
  if (r.hasData) return false;
  out = r.value != 0;
  return true;
}

// The block length sets the string length, so embedded zero bytes survive. The bytes are copied,
// which lets the bundle buffer go away after loading.
bool RecordString(const WireRecord& r, std::string& out) {
  if (!r.hasData) return false;
  out.assign(reinterpret_cast<const char*>(r.data), r.size);
  return true;
}

// Calls `each(data, size)` for every element of an array of structs.
template <typename Each>
bool ForEachElement(const WireRecord& r, Each each) {
  // An array is always a data block, each element preceded by its u32 length. An empty block
  // succeeds without a call; one to three stray bytes at the end fail.
  if (!r.hasData) return false;
  std::size_t pos = 0;
  while (pos < r.size) {
    if (r.size - pos < 4) return false;
    const std::uint32_t length = ReadU32(r.data + pos);
    pos += 4;
    // Comparing against the remaining bytes, rather than adding length to pos, cannot overflow on
    // a huge length.
    if (r.size - pos < length) return false;
    if (!each(r.data + pos, static_cast<std::size_t>(length))) return false;
    pos += length;
  }
  return true;
}

// A field entry as stored in the bundle, before references are resolved.
struct RawField {
  std::string name;
  // The -1 defaults mark records absent from the bundle. SetKind reads an absent builtin as a
  // reference to another type, while an absent tag makes BuildFields fail.
  std::int64_t builtin = -1;
  std::int64_t type = -1;
  std::int64_t tag = -1;
  bool array = false;
  std::int64_t key = -1;
  bool map = false;
};

// A request or response left at -1 becomes a null type pointer; a tag left at -1 is rejected by
// LoadProtocols.
struct RawProtocol {
  std::string name;
  std::int64_t tag = -1;
  std::int64_t request = -1;
  std::int64_t response = -1;
  bool confirm = false;
};

}  // namespace

// Builds one Schema through friend access to its private vectors and indexes. Load moves the
// result out of schema_, so a loader serves one bundle; on failure the partial schema is destroyed
// with the loader.
class SchemaLoader {
 public:
  std::unique_ptr<Schema> Load(const std::uint8_t* data, std::size_t size) {
    StructReader group;
    if (!group.Open(data, size)) return nullptr;
    WireRecord r;
    WireRecord typeArray;
    WireRecord protocolArray;
    bool haveTypes = false;
    bool haveProtocols = false;
    // Only the positions of the two arrays are noted here. The copied records still point into the
    // caller's bytes, which must stay alive until Load returns.
    while (group.Next(r)) {
      if (r.tag == 0) {
        typeArray = r;
        haveTypes = true;
      } else if (r.tag == 1) {
        protocolArray = r;
        haveProtocols = true;
      }
    }
    if (group.failed()) return nullptr;

    schema_ = std::make_unique<Schema>();
    // Either array may be missing, which leaves that part of the schema empty. Types go first
    // because protocols check their type ids against types_.size().
    if (haveTypes && !LoadTypes(typeArray)) return nullptr;
    if (haveProtocols && !LoadProtocols(protocolArray)) return nullptr;
    return std::move(schema_);
  }

 private:
  bool LoadTypes(const WireRecord& array) {
    std::vector<std::pair<std::string, std::vector<RawField>>> raw;
    const bool ok = ForEachElement(array, [&](const std::uint8_t* p, std::size_t n) {
      // The element is added before it is parsed so ReadType can fill it in place. Its references
      // are used only during this call, since the next emplace_back may move the elements.
      raw.emplace_back();
      return ReadType(p, n, raw.back().first, raw.back().second);
    });
    if (!ok) return false;

    // Every type exists before fields point at one another.
    auto& types = schema_->types_;
    // The vector gets its final size now because subtype pointers into it are taken below; a later
    // resize could move the types and leave those pointers dangling.
    types.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i].first.empty()) return false;
      types[i].name = raw[i].first;
      // The index stores positions in types_, and a failed insertion means a duplicate type name.
      if (!schema_->typeIndex_.emplace(types[i].name, i).second) return false;
    }
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (!BuildFields(raw[i].second, types[i])) return false;
    }
    // Resolution needs a pass of its own: a field may refer to a type later in the bundle, or to
    // its own type, whose fields are complete only after the loop above.
    for (Type& type : types) {
      for (Field& field : type.fields) {
        if (!ResolveIndex(field)) return false;
      }
    }
    return true;
  }

  static bool ReadType(const std::uint8_t* p, std::size_t n, std::string& name,
                       std::vector<RawField>& fields) {
    StructReader reader;
    if (!reader.Open(p, n)) return false;
    WireRecord r;
    while (reader.Next(r)) {
      if (r.tag == 0) {
        if (!RecordString(r, name)) return false;
      } else if (r.tag == 1) {
        const bool ok = ForEachElement(r, [&](const std::uint8_t* fp, std::size_t fn) {
          fields.emplace_back();
          return ReadField(fp, fn, fields.back());
        });
        if (!ok) return false;
      }
    }
    return !reader.failed();
  }

  static bool ReadField(const std::uint8_t* p, std::size_t n, RawField& field) {
    StructReader reader;
    if (!reader.Open(p, n)) return false;
    WireRecord r;
    while (reader.Next(r)) {
      bool ok = true;
      switch (r.tag) {
        case 0: ok = RecordString(r, field.name); break;
        case 1: ok = RecordInteger(r, field.builtin); break;
        case 2: ok = RecordInteger(r, field.type); break;
        case 3: ok = RecordInteger(r, field.tag); break;
        case 4: ok = RecordBoolean(r, field.array); break;
        case 5: ok = RecordInteger(r, field.key); break;
        case 6: ok = RecordBoolean(r, field.map); break;
        // Unknown tags are ignored, so additional records in a field entry do not reject the
        // bundle.
        default: break;
      }
      if (!ok) return false;
    }
    return !reader.failed();
  }

  // Converts raw entries in bundle order and enforces the ordering that FindField's binary search
  // relies on. Tags 0, 2, 5 pass; 0, 2, 2 fail at the third entry. Starting lastTag at -1 also
  // rejects a missing tag.
  bool BuildFields(const std::vector<RawField>& raw, Type& type) {
    type.fields.reserve(raw.size());
    std::int64_t lastTag = -1;
    for (const RawField& r : raw) {
      if (r.name.empty() || r.tag <= lastTag || r.tag > INT_MAX) return false;
      lastTag = r.tag;
      Field f;
      f.name = r.name;
      f.tag = static_cast<int>(r.tag);
      f.array = r.array;
      f.map = r.map;
      // A negative or over-large key counts as no key at all.
      f.keyTag = r.key >= 0 && r.key <= INT_MAX ? static_cast<int>(r.key) : -1;
      if (!SetKind(r, f)) return false;
      // Keys and maps make sense only for arrays of structs, and ResolveIndex depends on this
      // check when it dereferences subtype.
      if ((f.keyTag >= 0 || f.map) && (!f.array || f.kind != FieldKind::Struct)) return false;
      type.fields.push_back(std::move(f));
    }
    return true;
  }

  // Chooses the kind from builtin, with type as a modifier: digits for an integer, 1 for a binary
  // string. An integer with type 2 gets decimalScale 100. With no builtin, type is a position in
  // types_, so in a bundle of three types 0 to 2 are valid and 3 fails.
  bool SetKind(const RawField& r, Field& f) const {
    switch (r.builtin) {
      case kBuiltinInteger:
        f.kind = FieldKind::Integer;
        if (r.type > kMaxDecimalDigits) return false;
        if (r.type > 0) {
          f.decimalDigits = static_cast<int>(r.type);
          f.decimalScale = 1;
          for (int i = 0; i < f.decimalDigits; ++i) f.decimalScale *= 10;  // exact up to 10^18
        }
        return true;
      case kBuiltinBoolean: f.kind = FieldKind::Boolean; return true;
      case kBuiltinString:
        f.kind = FieldKind::String;
        f.binary = r.type == 1;
        return true;
      case kBuiltinDouble: f.kind = FieldKind::Double; return true;
      case -1:
        if (r.type < 0 || r.type >= static_cast<std::int64_t>(schema_->types_.size())) return false;
        f.kind = FieldKind::Struct;
        f.subtype = &schema_->types_[static_cast<std::size_t>(r.type)];
        return true;
      default: return false;
    }
  }

  // Main index and map fields name fields of their subtype; find them once.
  static bool ResolveIndex(Field& field) {
    if (field.keyTag < 0 && !field.map) return true;
    const auto& subfields = field.subtype->fields;
    if (field.map) {
      if (subfields.size() != 2) return false;
      // A map without an explicit key uses the first of its two fields.
      if (field.keyTag < 0) field.keyTag = subfields[0].tag;
    }
    for (std::size_t i = 0; i < subfields.size(); ++i) {
      if (subfields[i].tag == field.keyTag) field.keyField = static_cast<int>(i);
    }
    if (field.keyField < 0) return false;
    const Field& key = subfields[static_cast<std::size_t>(field.keyField)];
    if (key.array || key.kind == FieldKind::Struct) return false;
    // With exactly two fields, the value is whichever one is not the key.
    if (field.map) field.valueField = field.keyField == 0 ? 1 : 0;
    return true;
  }

  bool LoadProtocols(const WireRecord& array) {
    std::int64_t lastTag = -1;
    const auto typeAt = [&](std::int64_t id, const Type*& out) {
      // A negative id means no type was given, so the output pointer keeps its null default.
      if (id < 0) return true;
      if (id >= static_cast<std::int64_t>(schema_->types_.size())) return false;
      out = &schema_->types_[static_cast<std::size_t>(id)];
      return true;
    };
    return ForEachElement(array, [&](const std::uint8_t* p, std::size_t n) {
      RawProtocol raw;
      if (!ReadProtocol(p, n, raw)) return false;
      // Lookups by tag are binary searches, so tags must ascend.
      if (raw.name.empty() || raw.tag <= lastTag || raw.tag > INT_MAX) return false;
      lastTag = raw.tag;
      Protocol proto;
      proto.name = raw.name;
      proto.tag = static_cast<int>(raw.tag);
      proto.confirm = raw.confirm;
      if (!typeAt(raw.request, proto.request) || !typeAt(raw.response, proto.response)) return false;
      // Taken before the push, so it equals the position the protocol is about to occupy. The name
      // is copied into the index before proto is moved away.
      const std::size_t index = schema_->protocols_.size();
      if (!schema_->protocolIndex_.emplace(proto.name, index).second) return false;
      schema_->protocols_.push_back(std::move(proto));
      return true;
    });
  }

  static bool ReadProtocol(const std::uint8_t* p, std::size_t n, RawProtocol& proto) {
    StructReader reader;
    if (!reader.Open(p, n)) return false;
    WireRecord r;
    while (reader.Next(r)) {
      bool ok = true;
      switch (r.tag) {
        case 0: ok = RecordString(r, proto.name); break;
        case 1: ok = RecordInteger(r, proto.tag); break;
        case 2: ok = RecordInteger(r, proto.request); break;
        case 3: ok = RecordInteger(r, proto.response); break;
        case 4: ok = RecordBoolean(r, proto.confirm); break;
        default: break;
      }
      if (!ok) return false;
    }
    return !reader.failed();
  }

  std::unique_ptr<Schema> schema_;
};

const Field* Type::FindField(int tag) const {
  // lower_bound finds the first field whose tag is not below the wanted one. With tags 1, 4, 9,
  // asking for 5 lands on 9, so the equality test is what turns a near miss into nullptr.
  const auto it = std::lower_bound(fields.begin(), fields.end(), tag,
                                   [](const Field& f, int t) { return f.tag < t; });
  return it != fields.end() && it->tag == tag ? &*it : nullptr;
}

std::unique_ptr<Schema> Schema::Load(const std::uint8_t* data, std::size_t size) {
  return SchemaLoader().Load(data, size);
}

const Type* Schema::FindType(std::string_view name) const {
  const auto it = typeIndex_.find(name);
  return it == typeIndex_.end() ? nullptr : &types_[it->second];
}

const Protocol* Schema::FindProtocol(int tag) const {
  // Works like Type::FindField, on the ascending tags that LoadProtocols enforces.
  const auto it = std::lower_bound(protocols_.begin(), protocols_.end(), tag,
                                   [](const Protocol& p, int t) { return p.tag < t; });
  return it != protocols_.end() && it->tag == tag ? &*it : nullptr;
}

const Protocol* Schema::FindProtocol(std::string_view name) const {
  const auto it = protocolIndex_.find(name);
  return it == protocolIndex_.end() ? nullptr : &protocols_[it->second];
}

namespace {

std::string KindName(const Field& f) {
  switch (f.kind) {
    case FieldKind::Integer:
      return f.decimalDigits > 0 ? "integer(" + std::to_string(f.decimalDigits) + ")" : "integer";
    case FieldKind::Boolean: return "boolean";
    case FieldKind::String: return f.binary ? "binary" : "string";
    case FieldKind::Double: return "double";
    case FieldKind::Struct: return f.subtype->name;
  }
  return "?";
}

}  // namespace

// Builds the whole listing in memory. An array of Item indexed by id appears as "*Item(id)", and a
// map of the same type as "*Item()".
std::string Schema::Dump() const {
  std::string out = "=== " + std::to_string(types_.size()) + " types ===\n";
  for (const Type& type : types_) {
    out += type.name + "\n";
    for (const Field& f : type.fields) {
      out += "    " + f.name + " (" + std::to_string(f.tag) + ") " + (f.array ? "*" : "") + KindName(f);
      // Tested first because a resolved map has a keyField as well and would otherwise print the
      // key name.
      if (f.map) {
        out += "()";
      } else if (f.keyField >= 0) {
        out += "(" + f.subtype->fields[static_cast<std::size_t>(f.keyField)].name + ")";
      }
      out += "\n";
    }
  }
  out += "=== " + std::to_string(protocols_.size()) + " protocols ===\n";
  for (const Protocol& p : protocols_) {
    out += "    " + p.name + " (" + std::to_string(p.tag) + ")";
    if (p.request != nullptr) out += " request:" + p.request->name;
    if (p.response != nullptr) {
      out += " response:" + p.response->name;
    } else if (p.confirm) {
      out += " response nil";
    }
    out += "\n";
  }
  return out;
}

}  // namespace corvane::sproto
