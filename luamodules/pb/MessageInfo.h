#pragma once

// Per-type lookup tables built once from libprotobuf descriptors so the codec
// finds fields by Lua key or field number without temporary strings.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "luamodules/pb/SchemaFacts.h"

namespace corvane::luapb {

struct MessageInfo;

struct EnumInfo {
  const google::protobuf::EnumDescriptor* descriptor = nullptr;
  std::string fullName;  // with the leading dot
  std::unordered_map<std::string_view, int32_t> byName;

  // `facts` must outlive the info: value names may come from there.
  EnumInfo(const google::protobuf::EnumDescriptor* d, const SchemaFacts& facts);
  // Name of a value, or nullptr when the number is unknown.
  const std::string* NameOf(int32_t number) const;
  // The name of the value at `index` (declaration order) as the schema gave it.
  const std::string& NameAt(int index) const { return *names_[size_t(index)]; }
  int valueCount() const { return int(names_.size()); }

 private:
  std::vector<const std::string*> names_;
};

struct FieldInfo {
  const google::protobuf::FieldDescriptor* descriptor = nullptr;
  std::string_view name;
  uint32_t number = 0;
  google::protobuf::FieldDescriptor::Type type{};
  uint32_t wire = 0;  // wire type of one element
  bool repeated = false;
  bool packed = false;
  bool map = false;
  bool hasPresence = false;
  bool proto3 = false;  // declared in a proto3 file
  std::string_view oneofName;  // empty when not in a oneof
  const std::string* looseDefault = nullptr;  // schema default the pool refused, or nullptr
  // Resolved on first use; owned by the schema state's caches.
  mutable const MessageInfo* message = nullptr;
  mutable const EnumInfo* enumeration = nullptr;

  bool packable() const { return wire != 2 && wire != 3; }
  bool isMessage() const {
    return type == google::protobuf::FieldDescriptor::TYPE_MESSAGE ||
           type == google::protobuf::FieldDescriptor::TYPE_GROUP;
  }
};

struct MessageInfo {
  const google::protobuf::Descriptor* descriptor = nullptr;
  std::string fullName;  // with the leading dot
  bool proto3 = false;
  bool isMapEntry = false;
  std::vector<FieldInfo> fields;  // declaration order, then extensions

  // `facts` must outlive the info (both belong to one pool generation).
  MessageInfo(const google::protobuf::Descriptor* d,
              const std::vector<const google::protobuf::FieldDescriptor*>& extensions, const SchemaFacts& facts);
  const FieldInfo* FindByName(std::string_view name) const;
  const FieldInfo* FindByNumber(uint32_t number) const;
  // Fields sorted by number (for positional pack/unpack).
  const std::vector<const FieldInfo*>& byNumberOrder() const { return byNumberOrder_; }

 private:
  std::unordered_map<std::string_view, uint32_t> byName_;
  std::vector<int32_t> smallNumbers_;  // number -> index, -1 when absent
  std::unordered_map<uint32_t, uint32_t> largeNumbers_;
  std::vector<const FieldInfo*> byNumberOrder_;
};

uint32_t WireTypeOf(google::protobuf::FieldDescriptor::Type type);

}  // namespace corvane::luapb
