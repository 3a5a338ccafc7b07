#pragma once

// The types of one pb state: loaded FileDescriptorProtos, the libprotobuf
// descriptor pool built from them, and lookup caches for the codec.
//
// Loads accumulate with "later wins": a type (or extension) defined again
// moves to the newer file, whatever the files are called; files left with
// nothing are dropped. Every change rebuilds the pool from the file list, so
// removal (pb.clear) is exact. The pool gets relaxed copies (see
// DescriptorRelaxer), so any well-formed set loads. No method throws or
// touches Lua.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "luamodules/pb/MessageInfo.h"
#include "luamodules/pb/Options.h"
#include "luamodules/pb/SchemaFacts.h"

namespace corvane::luapb {

class SchemaState {
 public:
  struct LoadResult {
    bool ok;
    size_t pos;  // 1-based offset reached, or where the failing part starts
  };
  struct TypeEntry {
    std::string name;  // full name with the leading dot
    size_t baseOffset;  // where the name without its package starts
    const char* kind;   // "message", "map" or "enum"
  };

  SchemaState();
  ~SchemaState();
  SchemaState(const SchemaState&) = delete;
  SchemaState& operator=(const SchemaState&) = delete;

  Options& options() { return options_; }
  const std::string& lastError() const { return lastError_; }

  // `data` is a serialized FileDescriptorSet.
  LoadResult Load(const char* data, size_t size) noexcept;
  // Takes the types and options of `other`; false when out of memory.
  bool CopyFrom(const SchemaState& other) noexcept;
  void ClearAll() noexcept;
  void ClearType(std::string_view name) noexcept;
  void ClearField(std::string_view type, std::string_view field) noexcept;

  // Names may carry a leading dot. nullptr when unknown.
  const MessageInfo* FindMessage(std::string_view name) noexcept;
  const EnumInfo* FindEnum(std::string_view name) noexcept;
  // The message or enum type of a field; nullptr for placeholders of unknown types.
  const MessageInfo* MessageOf(const FieldInfo& field) noexcept;
  const EnumInfo* EnumOf(const FieldInfo& field) noexcept;

  // Every message, map entry and enum type, nested ones included.
  const std::vector<TypeEntry>& Types() noexcept;

  // Brackets one encode or decode. Hooks may load or clear types meanwhile;
  // the descriptors in use are then kept until the outermost Leave.
  void Enter() { ++busy_; }
  void Leave() noexcept;

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using FileList = std::vector<google::protobuf::FileDescriptorProto>;

  bool Rebuild(const FileList& files, size_t* failedIndex);
  void MergeInto(FileList& files, google::protobuf::FileDescriptorProto file);
  // A name no file in `files` has: `name`, or `name#N` remembered as `name`.
  std::string UnusedName(const FileList& files, const std::string& name);
  // The name a file was loaded with.
  const std::string& ShownName(const std::string& name) const;
  const MessageInfo* InfoOf(const google::protobuf::Descriptor* d);
  const EnumInfo* InfoOf(const google::protobuf::EnumDescriptor* d);
  void DropCaches();
  void RetireGeneration();

  struct Generation {
    std::unique_ptr<google::protobuf::SimpleDescriptorDatabase> database;
    std::unique_ptr<google::protobuf::DescriptorPool::ErrorCollector> collector;
    std::unique_ptr<google::protobuf::DescriptorPool> pool;
    std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<MessageInfo>> messages;
    std::unordered_map<const google::protobuf::EnumDescriptor*, std::unique_ptr<EnumInfo>> enums;
    SchemaFacts facts;  // infos point into it
  };

  Options options_;
  FileList files_;
  SchemaFacts facts_;  // of the current pool
  // Declared in build order: the pool refers to both others.
  std::unique_ptr<google::protobuf::SimpleDescriptorDatabase> database_;
  std::unique_ptr<google::protobuf::DescriptorPool::ErrorCollector> collector_;
  std::unique_ptr<google::protobuf::DescriptorPool> pool_;
  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<MessageInfo>> messages_;
  std::unordered_map<const google::protobuf::EnumDescriptor*, std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::string, const MessageInfo*, NameHash, std::equal_to<>> messagesByName_;
  std::unordered_map<std::string, const EnumInfo*, NameHash, std::equal_to<>> enumsByName_;
  std::vector<TypeEntry> types_;
  bool typesValid_ = false;
  uint64_t anonymousFiles_ = 0;
  uint64_t renamedFiles_ = 0;
  std::unordered_map<std::string, std::string> shownNames_;  // name#N -> name
  int busy_ = 0;
  std::vector<Generation> retired_;
  std::string lastError_;
};

}  // namespace corvane::luapb
