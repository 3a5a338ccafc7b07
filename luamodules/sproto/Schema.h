#pragma once

// A loaded schema bundle: types with their fields, and protocols sorted by
// tag. Built once from the bundle bytes and read-only afterwards, so the
// addresses of types stay valid for the schema's lifetime (scripts hold them
// as light userdata).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::sproto {

enum class FieldKind : std::uint8_t { Integer, Boolean, String, Double, Struct };

struct Type;

struct Field {
  std::string name;
  int tag = 0;
  FieldKind kind = FieldKind::Integer;
  bool array = false;
  bool binary = false;       // string on the wire; documentation only
  bool map = false;          // *T(): a two-field struct decoded as t[key] = value
  int keyTag = -1;           // main index (*T(key)) or the key field of a map
  int decimalDigits = 0;     // integer(n)
  double decimalScale = 1;   // 10^n
  const Type* subtype = nullptr;
  // Indexes into subtype->fields for *T(key) and *T() fields (-1 when unused).
  int keyField = -1;
  int valueField = -1;
};

struct Type {
  std::string name;
  std::vector<Field> fields;  // strictly ascending tags

  // Binary search by tag; nullptr when the tag is unknown to this type.
  const Field* FindField(int tag) const;
};

struct Protocol {
  std::string name;
  int tag = 0;
  const Type* request = nullptr;
  const Type* response = nullptr;
  bool confirm = false;  // "response nil": a reply without a body
};

class Schema {
 public:
  // Parses a schema bundle; nullptr when the bytes are not a valid bundle.
  static std::unique_ptr<Schema> Load(const std::uint8_t* data, std::size_t size);

  const std::vector<Type>& types() const { return types_; }
  const std::vector<Protocol>& protocols() const { return protocols_; }

  const Type* FindType(std::string_view name) const;
  const Protocol* FindProtocol(int tag) const;
  const Protocol* FindProtocol(std::string_view name) const;

  // Human-readable listing of every type and protocol (debug output).
  std::string Dump() const;

 private:
  std::vector<Type> types_;
  std::vector<Protocol> protocols_;  // strictly ascending tags
  // Transparent lookups: querying by a Lua string allocates nothing.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameIndex = std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>;

  NameIndex typeIndex_;
  NameIndex protocolIndex_;

  friend class SchemaLoader;
};

}  // namespace corvane::sproto
