#pragma once

// Turns loaded FileDescriptorProtos into copies the descriptor pool accepts
// whatever protoc's semantic rules say, so that every well-formed descriptor
// set loads (scripts compile schemas with protoc.lua, which checks far less).
//
// The copy is proto2 with no options but `packed` where it is valid, no
// json names, reserved ranges, imports or proto3_optional flags; every
// message declares the numbers its fields leave free as extension ranges;
// enums with repeated numbers allow aliases; defaults the pool cannot parse
// or does not allow are dropped. Where a name (of a type or field) or a
// field number repeats, the later one wins; oneof members are moved next to
// each other; enum values whose names clash in their scope (protoc scopes
// them like C++, as siblings of their enum) get fresh names; an enum without
// values gets a stand-in value; fields numbered 19000..19999 get stand-in
// numbers. What that loses is kept in SchemaFacts.

#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "luamodules/pb/SchemaFacts.h"

namespace corvane::luapb {

class DescriptorRelaxer {
 public:
  // `files` are all the files the pool will hold (for enum defaults).
  DescriptorRelaxer(const std::vector<google::protobuf::FileDescriptorProto>& files, SchemaFacts& facts);

  google::protobuf::FileDescriptorProto Relax(const google::protobuf::FileDescriptorProto& file);

 private:
  void IndexEnums(const google::protobuf::RepeatedPtrField<google::protobuf::DescriptorProto>& messages,
                  const google::protobuf::RepeatedPtrField<google::protobuf::EnumDescriptorProto>& enums,
                  const std::string& scope);
  void CollectSymbols(const google::protobuf::RepeatedPtrField<google::protobuf::DescriptorProto>& messages,
                      const google::protobuf::RepeatedPtrField<google::protobuf::EnumDescriptorProto>& enums,
                      const google::protobuf::RepeatedPtrField<google::protobuf::FieldDescriptorProto>& extensions,
                      const std::string& scope);
  void PlanValueNames(const google::protobuf::RepeatedPtrField<google::protobuf::DescriptorProto>& messages,
                      const google::protobuf::RepeatedPtrField<google::protobuf::EnumDescriptorProto>& enums,
                      const std::string& scope);
  void RelaxMessage(google::protobuf::DescriptorProto& message, const std::string& scope, bool proto3);
  void RelaxField(google::protobuf::FieldDescriptorProto& field, const std::string& scope, bool proto3,
                  const std::set<int32_t>& taken);
  void RelaxEnum(google::protobuf::EnumDescriptorProto& enumeration, const std::string& scope);
  static void DeclareFreeNumbersAsExtensions(google::protobuf::DescriptorProto& message);
  static void KeepLastTypeOfEachName(google::protobuf::RepeatedPtrField<google::protobuf::DescriptorProto>& messages,
                                     google::protobuf::RepeatedPtrField<google::protobuf::EnumDescriptorProto>& enums);
  static void KeepLastFieldOfEachNameAndNumber(google::protobuf::DescriptorProto& message);
  static void GroupOneofMembers(google::protobuf::DescriptorProto& message);
  // The full name of the enum a field names, or nullptr when it is not a known enum.
  const std::string* EnumOf(const google::protobuf::FieldDescriptorProto& field, const std::string& scope) const;
  const std::unordered_set<std::string>* EnumValuesOf(const google::protobuf::FieldDescriptorProto& field,
                                                      const std::string& scope) const;
  std::string PoolValueName(const std::string& enumName, const std::string& value) const;
  bool DefaultParses(const google::protobuf::FieldDescriptorProto& field, const std::string& scope) const;

  SchemaFacts& facts_;
  std::unordered_map<std::string, std::unordered_set<std::string>> enumValues_;  // full name, no dot
  std::unordered_set<std::string> symbols_;  // every full name the pool will define
  int32_t nextStandInNumber_;  // counts down from the largest field number
  // Enum full name -> value names as loaded, and as given to the pool (only
  // for enums with a value renamed); both in declaration order.
  std::unordered_map<std::string, std::vector<std::string>> originalValueNames_;
  std::unordered_map<std::string, std::vector<std::string>> valueRenames_;
};

}  // namespace corvane::luapb
