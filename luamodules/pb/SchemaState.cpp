/*
 * Keeps the loaded schema as file protos and builds a new descriptor pool from all of them
 * whenever they change. Loading and clearing edit a copy of files_, hand it to Rebuild and adopt
 * it only on success, so a refused change leaves the previous schema in use. Message and enum
 * infos are made on first lookup and cached until their pool is replaced. If that happens while
 * busy_ is above zero, the old pool and its infos are parked in retired_ until Leave brings the
 * count to zero.
 */
#include "luamodules/pb/SchemaState.h"

#include <algorithm>

#include "luamodules/pb/DescriptorRelaxer.h"
#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

namespace {

// Keeps only the first error of a build, which Rebuild turns into lastError_. Each Rebuild makes a
// new collector, so `failed` never carries over.
class FirstErrorCollector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                const std::string& message) override {
    if (!failed) {
      failed = true;
      file = filename;
      detail = element + ": " + message;
    }
  }
  bool failed = false;
  std::string file;
  std::string detail;
};

std::string_view StripDot(std::string_view name) {
  if (!name.empty() && name.front() == '.') name.remove_prefix(1);
  return name;
}

std::string Qualify(const std::string& scope, const std::string& name) {
  return scope.empty() ? name : scope + "." + name;
}

// Removes the message or enum called `target` (full name, no dot) from a
// list of message protos in `scope`; searches nested types too.
bool RemoveType(gp::RepeatedPtrField<gp::DescriptorProto>* messages, gp::RepeatedPtrField<gp::EnumDescriptorProto>* enums,
                const std::string& scope, std::string_view target) {
  for (int i = 0; i < enums->size(); ++i) {
    if (Qualify(scope, enums->Get(i).name()) == target) {
      enums->DeleteSubrange(i, 1);
      return true;
    }
  }
  for (int i = 0; i < messages->size(); ++i) {
    gp::DescriptorProto* message = messages->Mutable(i);
    const std::string full = Qualify(scope, message->name());
    if (full == target) {
      messages->DeleteSubrange(i, 1);
      return true;
    }
    // Descends only if the target continues with a dot after this message's name: "a.Foo.Bar" is
    // searched inside "a.Foo", "a.Foobar" is not.
    if (target.size() > full.size() && target.substr(0, full.size()) == full && target[full.size()] == '.' &&
        RemoveType(message->mutable_nested_type(), message->mutable_enum_type(), full, target)) {
      return true;
    }
  }
  return false;
}

gp::DescriptorProto* FindMessageProto(gp::RepeatedPtrField<gp::DescriptorProto>* messages, const std::string& scope,
                                      std::string_view target) {
  // The result points into `messages`, so the caller can edit the proto in place. It holds only
  // until that list is changed.
  for (int i = 0; i < messages->size(); ++i) {
    gp::DescriptorProto* message = messages->Mutable(i);
    const std::string full = Qualify(scope, message->name());
    if (full == target) return message;
    if (target.size() > full.size() && target.substr(0, full.size()) == full && target[full.size()] == '.') {
      if (gp::DescriptorProto* nested = FindMessageProto(message->mutable_nested_type(), full, target)) return nested;
    }
  }
  return nullptr;
}

// Appends a message, then its enums, then its nested messages with their own contents. Nested
// types share the baseOffset of the file, so their base name keeps the outer names.
void CollectTypes(const gp::Descriptor* d, size_t baseOffset, const SchemaFacts& facts,
                  std::vector<SchemaState::TypeEntry>* out) {
  out->push_back({"." + d->full_name(), baseOffset, facts.mapEntries.count(d->full_name()) != 0 ? "map" : "message"});
  for (int i = 0; i < d->enum_type_count(); ++i) {
    out->push_back({"." + d->enum_type(i)->full_name(), baseOffset, "enum"});
  }
  for (int i = 0; i < d->nested_type_count(); ++i) CollectTypes(d->nested_type(i), baseOffset, facts, out);
}

bool Empty(const gp::FileDescriptorProto& file) {
  return file.message_type_size() == 0 && file.enum_type_size() == 0 && file.extension_size() == 0;
}

}  // namespace

SchemaState::SchemaState() {
  size_t ignored = 0;
  // Building from an empty list gives the state a working pool at once, so lookups need no null
  // check.
  Rebuild(files_, &ignored);
}

SchemaState::~SchemaState() = default;

SchemaState::LoadResult SchemaState::Load(const char* data, size_t size) noexcept {
  lastError_.clear();
  try {
    // Walk the FileDescriptorSet by hand so a failure has an offset.
    FileList incoming;
    std::vector<size_t> offsets;
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
      const char* fieldStart = p;
      uint64_t tag = 0;
      const size_t n = ReadVarint(p, end, &tag);
      // Rejects a truncated varint, field number 0 and a tag wider than 32 bits. The reported
      // offset is 1-based and marks the start of the field, not the byte that failed.
      if (n == 0 || (tag >> 3) == 0 || tag > UINT32_MAX) {
        lastError_ = "invalid tag";
        return {false, size_t(fieldStart - data) + 1};
      }
      p += n;
      const uint32_t wire = uint32_t(tag & 7);
      // Field 1 of a FileDescriptorSet holds the files; any other field is skipped by its wire
      // type.
      if ((tag >> 3) == 1 && wire == kWireBytes) {
        uint64_t length = 0;
        const size_t m = ReadVarint(p, end, &length);
        // The length is compared with what remains after its own varint. A failed read is tested
        // first, so m is valid in the subtraction.
        if (m == 0 || length > uint64_t(end - p - m)) {
          lastError_ = "unfinished file entry";
          return {false, size_t(fieldStart - data) + 1};
        }
        gp::FileDescriptorProto file;
        if (!file.ParseFromArray(p + m, int(length))) {
          lastError_ = "malformed FileDescriptorProto";
          return {false, size_t(fieldStart - data) + 1};
        }
        incoming.push_back(std::move(file));
        offsets.push_back(size_t(fieldStart - data));
        p += m + length;
      } else {
        const char* next = SkipValue(p, end, wire, uint32_t(tag >> 3), 0);
        if (next == nullptr) {
          lastError_ = "malformed field";
          return {false, size_t(fieldStart - data) + 1};
        }
        p = next;
      }
    }
    // Input without file entries counts as success and skips the rebuild, so existing descriptors
    // and caches stay valid.
    if (incoming.empty()) return {true, size + 1};

    std::vector<std::string> names;
    FileList merged = files_;
    for (gp::FileDescriptorProto& file : incoming) {
      MergeInto(merged, std::move(file));
      // The name is read back after the merge because MergeInto may have invented or changed it,
      // and the file it added is the last one.
      names.push_back(merged.back().name());
    }
    size_t failed = 0;
    if (!Rebuild(merged, &failed)) {
      // Point at the entry of the file that failed when it is a new one.
      size_t pos = 1;
      // `failed` indexes the merged list, which also holds older files. If one of those no longer
      // builds, no name matches and the position stays 1.
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == merged[failed].name()) pos = offsets[i] + 1;
      }
      return {false, pos};
    }
    files_ = std::move(merged);
    return {true, size + 1};
  } catch (...) {
    lastError_ = "out of memory";
    return {false, 1};
  }
}

void SchemaState::MergeInto(FileList& files, gp::FileDescriptorProto file) {
  if (!file.has_name() || file.name().empty()) {
    file.set_name("<anonymous " + std::to_string(++anonymousFiles_) + ">");
  }
  file.clear_service();  // services are not used and may name unknown types
  std::vector<std::string> symbols;
  for (const auto& m : file.message_type()) symbols.push_back(Qualify(file.package(), m.name()));
  for (const auto& e : file.enum_type()) symbols.push_back(Qualify(file.package(), e.name()));
  // A later definition wins: each top-level type of the new file is removed from the older files
  // first, since one pool cannot hold two types with the same full name.
  for (const std::string& symbol : symbols) {
    for (gp::FileDescriptorProto& old : files) {
      RemoveType(old.mutable_message_type(), old.mutable_enum_type(), old.package(), symbol);
    }
  }
  for (const auto& x : file.extension()) {
    const std::string symbol = Qualify(file.package(), x.name());
    for (gp::FileDescriptorProto& old : files) {
      auto* extensions = old.mutable_extension();
      for (int i = 0; i < extensions->size(); ++i) {
        // Deleting shifts the next extension into slot i, so i steps back to have it examined too.
        if (Qualify(old.package(), extensions->Get(i).name()) == symbol) extensions->DeleteSubrange(i--, 1);
      }
    }
  }
  // Old files keep what the new one does not define again; a file emptied
  // that way goes. protoc.lua calls every load without a name "<input>".
  files.erase(std::remove_if(files.begin(), files.end(), Empty), files.end());
  // Names are compared after emptied files are gone. Reloading a file whose types are all defined
  // again keeps its name, whereas a second "<input>" with other types becomes, say, "<input>#1".
  file.set_name(UnusedName(files, file.name()));
  files.push_back(std::move(file));
}

std::string SchemaState::UnusedName(const FileList& files, const std::string& name) {
  std::string candidate = name;
  auto taken = [&files](const std::string& n) {
    return std::any_of(files.begin(), files.end(), [&n](const gp::FileDescriptorProto& f) { return f.name() == n; });
  };
  while (taken(candidate)) candidate = name + "#" + std::to_string(++renamedFiles_);
  // Remembers the name the file was loaded under, so error messages do not show the numbered one.
  if (candidate != name) shownNames_[candidate] = name;
  return candidate;
}

// The result may refer to the argument itself, so it must not be kept longer than the string
// passed in.
const std::string& SchemaState::ShownName(const std::string& name) const {
  auto it = shownNames_.find(name);
  return it == shownNames_.end() ? name : it->second;
}

// Works on local objects until every file has built, so on failure the current pool, facts and
// caches are untouched. Only lastError_ and *failedIndex are set.
bool SchemaState::Rebuild(const FileList& files, size_t* failedIndex) {
  auto database = std::make_unique<gp::SimpleDescriptorDatabase>();
  SchemaFacts facts;
  DescriptorRelaxer relaxer(files, facts);
  for (size_t i = 0; i < files.size(); ++i) {
    if (!database->Add(relaxer.Relax(files[i]))) {
      lastError_ = ShownName(files[i].name()) + ": conflicts with a loaded file";
      *failedIndex = i;
      return false;
    }
  }
  auto collector = std::make_unique<FirstErrorCollector>();
  // The pool keeps plain pointers to the database and the collector, so both must outlive it.
  // Moving the unique_ptrs later does not change those addresses.
  auto pool = std::make_unique<gp::DescriptorPool>(database.get(), collector.get());
  // Scripts load schemas without their imports and expect types to resolve
  // across everything loaded so far.
  pool->AllowUnknownDependencies();
  pool->InternalDontEnforceDependencies();
  // A pool backed by a database builds files on demand. Asking for each one here brings schema
  // errors out now, not at some later lookup.
  for (size_t i = 0; i < files.size(); ++i) {
    if (pool->FindFileByName(files[i].name()) == nullptr) {
      lastError_ = collector->failed ? ShownName(collector->file) + ": " + collector->detail
                                     : ShownName(files[i].name()) + ": invalid file";
      *failedIndex = i;
      return false;
    }
  }
  // Has to come before the moves below, because it parks or destroys what the members hold now.
  RetireGeneration();
  facts_ = std::move(facts);
  database_ = std::move(database);
  collector_ = std::move(collector);
  pool_ = std::move(pool);
  return true;
}

void SchemaState::RetireGeneration() {
  if (busy_ > 0 && pool_ != nullptr) {
    // Infos point into the descriptors and into the facts, so all of them are parked together.
    // Moving the maps keeps their elements in place, and those pointers stay valid.
    retired_.push_back(Generation{std::move(database_), std::move(collector_), std::move(pool_), std::move(messages_),
                                  std::move(enums_), std::move(facts_)});
  }
  DropCaches();
  // Torn down in order of dependence: the infos went with the caches, then the pool goes, and only
  // then the collector and database it refers to.
  pool_.reset();
  collector_.reset();
  database_.reset();
  facts_.Clear();
}

void SchemaState::Leave() noexcept {
  // Acts only when the count reaches zero and a rebuild happened meanwhile. In that case all
  // cached infos go, including current ones, so info pointers must not be kept past this call.
  if (--busy_ > 0 || retired_.empty()) return;
  // Caches filled meanwhile may hold infos of retired descriptors.
  DropCaches();
  retired_.clear();
}

void SchemaState::DropCaches() {
  // The name maps hold plain pointers to infos owned by messages_ and enums_, so they are cleared
  // together with them.
  messagesByName_.clear();
  enumsByName_.clear();
  messages_.clear();
  enums_.clear();
  types_.clear();
  typesValid_ = false;
}

bool SchemaState::CopyFrom(const SchemaState& other) noexcept {
  try {
    size_t ignored = 0;
    // Descriptors are not shared between states: this one builds its own pool from the other's
    // files and can then change independently.
    if (!Rebuild(other.files_, &ignored)) return false;
    files_ = other.files_;
    options_ = other.options_;
    // The counters and the shown names go along with the files, so later loads keep numbering
    // onwards and messages still show the loaded names.
    anonymousFiles_ = other.anonymousFiles_;
    renamedFiles_ = other.renamedFiles_;
    shownNames_ = other.shownNames_;
    return true;
  } catch (...) {
    return false;
  }
}

// Drops the schema but leaves options_ alone. If the empty pool cannot be built, the old files
// stay.
void SchemaState::ClearAll() noexcept {
  try {
    FileList none;
    size_t ignored = 0;
    if (Rebuild(none, &ignored)) files_.clear();
  } catch (...) {
  }
}

void SchemaState::ClearType(std::string_view name) noexcept {
  try {
    const std::string_view target = StripDot(name);
    FileList edited = files_;
    bool removed = false;
    for (gp::FileDescriptorProto& file : edited) {
      if (!file.package().empty()) {
        // Skips files whose package cannot contain the target. For package "a.b", the name "a.b.M"
        // passes, while "a.b" and "a.bc.M" do not.
        if (target.size() <= file.package().size() || target.substr(0, file.package().size()) != file.package() ||
            target[file.package().size()] != '.') {
          continue;
        }
      }
      if (RemoveType(file.mutable_message_type(), file.mutable_enum_type(), file.package(), target)) {
        removed = true;
        break;
      }
    }
    size_t ignored = 0;
    // Without a match nothing is rebuilt, so cached infos survive. If the remaining files do not
    // build, the type stays.
    if (removed && Rebuild(edited, &ignored)) files_ = std::move(edited);
  } catch (...) {
  }
}

void SchemaState::ClearField(std::string_view type, std::string_view field) noexcept {
  try {
    const std::string_view target = StripDot(type);
    FileList edited = files_;
    bool removed = false;
    for (gp::FileDescriptorProto& file : edited) {
      gp::DescriptorProto* message = FindMessageProto(file.mutable_message_type(), file.package(), target);
      if (message == nullptr) continue;
      auto* fields = message->mutable_field();
      for (int i = 0; i < fields->size(); ++i) {
        if (fields->Get(i).name() == field) {
          fields->DeleteSubrange(i, 1);
          removed = true;
          break;
        }
      }
      // The search ends at the first file that defines the message, even if the field was not
      // found there. Only fields declared in the message itself are considered, not extensions.
      break;
    }
    size_t ignored = 0;
    if (removed && Rebuild(edited, &ignored)) files_ = std::move(edited);
  } catch (...) {
  }
}

const MessageInfo* SchemaState::InfoOf(const gp::Descriptor* d) {
  // The pool tolerates references to types that are not loaded and represents them by placeholder
  // descriptors. Returning nullptr makes such a type look unknown to callers.
  if (d == nullptr || d->is_placeholder()) return nullptr;
  auto it = messages_.find(d);
  if (it != messages_.end()) return it->second.get();
  std::vector<const gp::FieldDescriptor*> extensions;
  // Extensions may be declared in any loaded file, so the whole pool is asked. They become
  // ordinary entries of the message's field table.
  pool_->FindAllExtensions(d, &extensions);
  auto info = std::make_unique<MessageInfo>(d, extensions, facts_);
  const MessageInfo* raw = info.get();
  messages_.emplace(d, std::move(info));
  return raw;
}

const EnumInfo* SchemaState::InfoOf(const gp::EnumDescriptor* d) {
  if (d == nullptr || d->is_placeholder()) return nullptr;
  auto it = enums_.find(d);
  if (it != enums_.end()) return it->second.get();
  auto info = std::make_unique<EnumInfo>(d, facts_);
  const EnumInfo* raw = info.get();
  enums_.emplace(d, std::move(info));
  return raw;
}

const MessageInfo* SchemaState::FindMessage(std::string_view name) noexcept {
  try {
    name = StripDot(name);
    auto it = messagesByName_.find(name);
    if (it != messagesByName_.end()) return it->second;
    const MessageInfo* info = InfoOf(pool_->FindMessageTypeByName(std::string(name)));
    // Only hits are cached, so an unknown name goes to the pool each time. An exception also ends
    // in nullptr, which callers cannot tell from an unknown type.
    if (info != nullptr) messagesByName_.emplace(std::string(name), info);
    return info;
  } catch (...) {
    return nullptr;
  }
}

const EnumInfo* SchemaState::FindEnum(std::string_view name) noexcept {
  try {
    name = StripDot(name);
    auto it = enumsByName_.find(name);
    if (it != enumsByName_.end()) return it->second;
    const EnumInfo* info = InfoOf(pool_->FindEnumTypeByName(std::string(name)));
    if (info != nullptr) enumsByName_.emplace(std::string(name), info);
    return info;
  } catch (...) {
    return nullptr;
  }
}

// Stores the answer in the field's mutable pointer, so repeated use skips the lookup. A null
// result is not remembered and is tried again on the next call.
const MessageInfo* SchemaState::MessageOf(const FieldInfo& field) noexcept {
  if (field.message == nullptr) {
    try {
      field.message = InfoOf(field.descriptor->message_type());
    } catch (...) {
      return nullptr;
    }
  }
  return field.message;
}

const EnumInfo* SchemaState::EnumOf(const FieldInfo& field) noexcept {
  if (field.enumeration == nullptr) {
    try {
      field.enumeration = InfoOf(field.descriptor->enum_type());
    } catch (...) {
      return nullptr;
    }
  }
  return field.enumeration;
}

const std::vector<SchemaState::TypeEntry>& SchemaState::Types() noexcept {
  if (typesValid_) return types_;
  try {
    types_.clear();
    for (const gp::FileDescriptorProto& proto : files_) {
      const gp::FileDescriptor* file = pool_->FindFileByName(proto.name());
      if (file == nullptr) continue;
      // Index in the dotted name where the part after the package begins. Package "a.b" gives 5,
      // so ".a.b.Outer.Inner" shows "Outer.Inner"; without a package it is 1, just past the
      // leading dot.
      const size_t baseOffset = file->package().empty() ? 1 : file->package().size() + 2;
      for (int i = 0; i < file->enum_type_count(); ++i) {
        types_.push_back({"." + file->enum_type(i)->full_name(), baseOffset, "enum"});
      }
      for (int i = 0; i < file->message_type_count(); ++i) CollectTypes(file->message_type(i), baseOffset, facts_, &types_);
    }
    typesValid_ = true;
  } catch (...) {
    // After a failure the caller gets an empty list, and typesValid_ stays false so the next call
    // builds it again. The returned reference shows new contents once the caches are dropped.
    types_.clear();
  }
  return types_;
}

}  // namespace corvane::luapb
