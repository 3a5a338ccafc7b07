#include "luamodules/pb/DescriptorRelaxer.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace corvane::luapb {

namespace gp = google::protobuf;

namespace {

constexpr int32_t kMaxFieldNumber = 536870911;
// Numbers the pool keeps for the library itself; the wire takes them.
constexpr int32_t kFirstLibraryNumber = 19000;
constexpr int32_t kLastLibraryNumber = 19999;

std::string Qualify(const std::string& scope, const std::string& name) {
  return scope.empty() ? name : scope + "." + name;
}

bool IsPackable(gp::FieldDescriptorProto::Type type) {
  switch (type) {
    case gp::FieldDescriptorProto::TYPE_STRING:
    case gp::FieldDescriptorProto::TYPE_BYTES:
    case gp::FieldDescriptorProto::TYPE_MESSAGE:
    case gp::FieldDescriptorProto::TYPE_GROUP:
      return false;
    default:
      return true;
  }
}

// The pool reads numeric defaults with strtol-like calls and base 0, and
// takes them only when the whole text is consumed.
template <typename Parse>
bool WholeTextParses(const std::string& text, Parse parse) {
  if (text.empty()) return false;
  char* end = nullptr;
  parse(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

DescriptorRelaxer::DescriptorRelaxer(const std::vector<gp::FileDescriptorProto>& files, SchemaFacts& facts)
    : facts_(facts), nextStandInNumber_(kMaxFieldNumber) {
  for (const gp::FileDescriptorProto& file : files) {
    IndexEnums(file.message_type(), file.enum_type(), file.package());
    // Packages and their parents are names too.
    const std::string& package = file.package();
    for (size_t dot = package.find('.'); dot != std::string::npos; dot = package.find('.', dot + 1)) {
      symbols_.insert(package.substr(0, dot));
    }
    if (!package.empty()) symbols_.insert(package);
    CollectSymbols(file.message_type(), file.enum_type(), file.extension(), file.package());
  }
  for (const gp::FileDescriptorProto& file : files) PlanValueNames(file.message_type(), file.enum_type(), file.package());
}

void DescriptorRelaxer::CollectSymbols(const gp::RepeatedPtrField<gp::DescriptorProto>& messages,
                                       const gp::RepeatedPtrField<gp::EnumDescriptorProto>& enums,
                                       const gp::RepeatedPtrField<gp::FieldDescriptorProto>& extensions,
                                       const std::string& scope) {
  for (const gp::EnumDescriptorProto& e : enums) symbols_.insert(Qualify(scope, e.name()));
  for (const gp::FieldDescriptorProto& x : extensions) symbols_.insert(Qualify(scope, x.name()));
  for (const gp::DescriptorProto& m : messages) {
    const std::string full = Qualify(scope, m.name());
    symbols_.insert(full);
    for (const gp::FieldDescriptorProto& f : m.field()) symbols_.insert(Qualify(full, f.name()));
    for (const gp::OneofDescriptorProto& o : m.oneof_decl()) symbols_.insert(Qualify(full, o.name()));
    CollectSymbols(m.nested_type(), m.enum_type(), m.extension(), full);
  }
}

void DescriptorRelaxer::PlanValueNames(const gp::RepeatedPtrField<gp::DescriptorProto>& messages,
                                       const gp::RepeatedPtrField<gp::EnumDescriptorProto>& enums,
                                       const std::string& scope) {
  for (const gp::EnumDescriptorProto& e : enums) {
    std::vector<std::string> poolNames;
    bool renamed = false;
    for (const gp::EnumValueDescriptorProto& v : e.value()) {
      std::string name = v.name();
      for (int n = 1; !symbols_.insert(Qualify(scope, name)).second; ++n) name = v.name() + "_" + std::to_string(n);
      renamed = renamed || name != v.name();
      poolNames.push_back(std::move(name));
    }
    if (renamed) valueRenames_[Qualify(scope, e.name())] = std::move(poolNames);
  }
  for (const gp::DescriptorProto& m : messages) PlanValueNames(m.nested_type(), m.enum_type(), Qualify(scope, m.name()));
}

void DescriptorRelaxer::IndexEnums(const gp::RepeatedPtrField<gp::DescriptorProto>& messages,
                                   const gp::RepeatedPtrField<gp::EnumDescriptorProto>& enums, const std::string& scope) {
  for (const gp::EnumDescriptorProto& e : enums) {
    const std::string full = Qualify(scope, e.name());
    std::unordered_set<std::string>& values = enumValues_[full];
    std::vector<std::string>& ordered = originalValueNames_[full];
    values.clear();
    ordered.clear();
    for (const gp::EnumValueDescriptorProto& v : e.value()) {
      values.insert(v.name());
      ordered.push_back(v.name());
    }
  }
  for (const gp::DescriptorProto& m : messages) IndexEnums(m.nested_type(), m.enum_type(), Qualify(scope, m.name()));
}

gp::FileDescriptorProto DescriptorRelaxer::Relax(const gp::FileDescriptorProto& file) {
  gp::FileDescriptorProto copy = file;
  const bool proto3 = file.syntax() == "proto3";
  if (proto3) facts_.proto3Files.insert(file.name());
  copy.clear_syntax();
  copy.clear_options();
  // Types resolve across everything loaded, so imports only get in the way
  // (a file named twice, or imports in a cycle).
  copy.clear_dependency();
  copy.clear_public_dependency();
  copy.clear_weak_dependency();
  copy.clear_service();
  copy.clear_source_code_info();
  KeepLastTypeOfEachName(*copy.mutable_message_type(), *copy.mutable_enum_type());
  for (gp::DescriptorProto& message : *copy.mutable_message_type()) RelaxMessage(message, copy.package(), proto3);
  for (gp::EnumDescriptorProto& e : *copy.mutable_enum_type()) RelaxEnum(e, copy.package());
  for (gp::FieldDescriptorProto& field : *copy.mutable_extension()) RelaxField(field, copy.package(), proto3, {});
  return copy;
}

void DescriptorRelaxer::RelaxMessage(gp::DescriptorProto& message, const std::string& scope, bool proto3) {
  const std::string full = Qualify(scope, message.name());
  if (message.options().map_entry()) facts_.mapEntries.insert(full);
  message.clear_options();
  message.clear_reserved_range();
  message.clear_reserved_name();
  for (gp::OneofDescriptorProto& oneof : *message.mutable_oneof_decl()) oneof.clear_options();
  KeepLastTypeOfEachName(*message.mutable_nested_type(), *message.mutable_enum_type());
  KeepLastFieldOfEachNameAndNumber(message);
  std::set<int32_t> taken;
  for (const gp::FieldDescriptorProto& field : message.field()) taken.insert(field.number());
  for (gp::FieldDescriptorProto& field : *message.mutable_field()) {
    RelaxField(field, full, proto3, taken);
    if (field.has_oneof_index() && (field.oneof_index() < 0 || field.oneof_index() >= message.oneof_decl_size())) {
      field.clear_oneof_index();
    }
  }
  for (gp::FieldDescriptorProto& field : *message.mutable_extension()) RelaxField(field, full, proto3, {});
  for (gp::DescriptorProto& nested : *message.mutable_nested_type()) RelaxMessage(nested, full, proto3);
  for (gp::EnumDescriptorProto& e : *message.mutable_enum_type()) RelaxEnum(e, full);
  GroupOneofMembers(message);
  DeclareFreeNumbersAsExtensions(message);
}

// Removes from `items` every element for which a later one has the same key.
template <typename Item, typename Key>
void KeepLast(gp::RepeatedPtrField<Item>& items, Key key) {
  std::set<std::string> seen;
  std::vector<bool> keep(size_t(items.size()), false);
  for (int i = items.size() - 1; i >= 0; --i) keep[size_t(i)] = seen.insert(key(items.Get(i))).second;
  gp::RepeatedPtrField<Item> kept;
  for (int i = 0; i < items.size(); ++i) {
    if (keep[size_t(i)]) kept.Add()->Swap(items.Mutable(i));
  }
  items.Swap(&kept);
}

void DescriptorRelaxer::KeepLastTypeOfEachName(gp::RepeatedPtrField<gp::DescriptorProto>& messages,
                                               gp::RepeatedPtrField<gp::EnumDescriptorProto>& enums) {
  KeepLast(messages, [](const gp::DescriptorProto& m) { return m.name(); });
  KeepLast(enums, [](const gp::EnumDescriptorProto& e) { return e.name(); });
}

void DescriptorRelaxer::KeepLastFieldOfEachNameAndNumber(gp::DescriptorProto& message) {
  KeepLast(*message.mutable_field(), [](const gp::FieldDescriptorProto& f) { return f.name(); });
  KeepLast(*message.mutable_field(), [](const gp::FieldDescriptorProto& f) { return std::to_string(f.number()); });
}

// The pool wants the members of a oneof declared one after another; each
// oneof's members move up to where its first member stands.
void DescriptorRelaxer::GroupOneofMembers(gp::DescriptorProto& message) {
  gp::RepeatedPtrField<gp::FieldDescriptorProto>& fields = *message.mutable_field();
  std::vector<int> order;
  std::set<int> placedOneofs;
  for (int i = 0; i < fields.size(); ++i) {
    const gp::FieldDescriptorProto& field = fields.Get(i);
    if (!field.has_oneof_index()) {
      order.push_back(i);
    } else if (placedOneofs.insert(field.oneof_index()).second) {
      for (int j = i; j < fields.size(); ++j) {
        if (fields.Get(j).has_oneof_index() && fields.Get(j).oneof_index() == field.oneof_index()) order.push_back(j);
      }
    }
  }
  gp::RepeatedPtrField<gp::FieldDescriptorProto> grouped;
  for (int index : order) grouped.Add()->Swap(fields.Mutable(index));
  fields.Swap(&grouped);
}

void DescriptorRelaxer::RelaxField(gp::FieldDescriptorProto& field, const std::string& scope, bool proto3,
                                   const std::set<int32_t>& taken) {
  if (field.number() >= kFirstLibraryNumber && field.number() <= kLastLibraryNumber) {
    facts_.fieldNumbers[Qualify(scope, field.name())] = uint32_t(field.number());
    while (taken.count(nextStandInNumber_) != 0) --nextStandInNumber_;
    field.set_number(nextStandInNumber_--);
  }
  field.clear_json_name();
  field.clear_proto3_optional();  // its oneof stays, and with it the presence
  const bool repeated = field.label() == gp::FieldDescriptorProto::LABEL_REPEATED;
  const bool packable =
      repeated && (field.has_type() ? IsPackable(field.type()) : EnumValuesOf(field, scope) != nullptr);
  const bool hadPacked = field.options().has_packed();
  const bool packed = field.options().packed();
  field.clear_options();
  if (packable && (hadPacked || proto3)) field.mutable_options()->set_packed(hadPacked ? packed : true);
  if (field.has_default_value() && !DefaultParses(field, scope)) {
    facts_.looseDefaults[Qualify(scope, field.name())] = field.default_value();
    field.clear_default_value();
  } else if (field.has_default_value()) {
    if (const std::string* enumName = EnumOf(field, scope)) {
      auto renamed = valueRenames_.find(*enumName);
      if (renamed != valueRenames_.end()) field.set_default_value(PoolValueName(*enumName, field.default_value()));
    }
  }
}

void DescriptorRelaxer::RelaxEnum(gp::EnumDescriptorProto& enumeration, const std::string& scope) {
  auto renamed = valueRenames_.find(Qualify(scope, enumeration.name()));
  if (renamed != valueRenames_.end() && size_t(enumeration.value_size()) == renamed->second.size()) {
    std::vector<std::string>& names = facts_.enumValueNames[renamed->first];
    names.clear();
    for (int i = 0; i < enumeration.value_size(); ++i) {
      names.push_back(enumeration.value(i).name());
      enumeration.mutable_value(i)->set_name(renamed->second[size_t(i)]);
    }
  }
  if (enumeration.value_size() == 0) {
    std::string name = enumeration.name() + "_NO_VALUE";
    for (int n = 1; !symbols_.insert(Qualify(scope, name)).second; ++n) {
      name = enumeration.name() + "_NO_VALUE_" + std::to_string(n);
    }
    gp::EnumValueDescriptorProto* standIn = enumeration.add_value();
    standIn->set_name(name);
    standIn->set_number(0);
    facts_.hollowEnums.insert(Qualify(scope, enumeration.name()));
  }
  enumeration.clear_options();
  enumeration.clear_reserved_range();
  enumeration.clear_reserved_name();
  std::set<int32_t> numbers;
  bool aliases = false;
  for (gp::EnumValueDescriptorProto& value : *enumeration.mutable_value()) {
    value.clear_options();
    aliases = !numbers.insert(value.number()).second || aliases;
  }
  if (aliases) enumeration.mutable_options()->set_allow_alias(true);
}

void DescriptorRelaxer::DeclareFreeNumbersAsExtensions(gp::DescriptorProto& message) {
  std::vector<int32_t> used;
  for (const gp::FieldDescriptorProto& field : message.field()) {
    if (field.number() >= 1 && field.number() <= kMaxFieldNumber) used.push_back(field.number());
  }
  std::sort(used.begin(), used.end());
  message.clear_extension_range();
  int32_t next = 1;  // first number not yet covered
  auto addRange = [&](int32_t start, int32_t end) {  // end exclusive
    if (start >= end) return;
    gp::DescriptorProto::ExtensionRange* range = message.add_extension_range();
    range->set_start(start);
    range->set_end(end);
  };
  for (int32_t number : used) {
    addRange(next, number);
    next = number + 1;
  }
  addRange(next, kMaxFieldNumber + 1);
}

const std::unordered_set<std::string>* DescriptorRelaxer::EnumValuesOf(const gp::FieldDescriptorProto& field,
                                                                         const std::string& scope) const {
  const std::string* name = EnumOf(field, scope);
  return name == nullptr ? nullptr : &enumValues_.at(*name);
}

std::string DescriptorRelaxer::PoolValueName(const std::string& enumName, const std::string& value) const {
  const std::vector<std::string>& poolNames = valueRenames_.at(enumName);
  const std::vector<std::string>& loaded = originalValueNames_.at(enumName);
  for (size_t i = 0; i < loaded.size() && i < poolNames.size(); ++i) {
    if (loaded[i] == value) return poolNames[i];
  }
  return value;
}

const std::string* DescriptorRelaxer::EnumOf(const gp::FieldDescriptorProto& field, const std::string& scope) const {
  const std::string& name = field.type_name();
  if (name.empty()) return nullptr;
  if (name.front() == '.') {
    auto it = enumValues_.find(name.substr(1));
    return it == enumValues_.end() ? nullptr : &it->first;
  }
  // A relative name: innermost scope first, as protoc resolves it.
  std::string prefix = scope;
  for (;;) {
    auto it = enumValues_.find(Qualify(prefix, name));
    if (it != enumValues_.end()) return &it->first;
    if (prefix.empty()) return nullptr;
    const size_t dot = prefix.rfind('.');
    prefix = dot == std::string::npos ? std::string() : prefix.substr(0, dot);
  }
}

bool DescriptorRelaxer::DefaultParses(const gp::FieldDescriptorProto& field, const std::string& scope) const {
  if (field.label() == gp::FieldDescriptorProto::LABEL_REPEATED) return false;
  const std::string& text = field.default_value();
  if (!field.has_type()) {
    const std::unordered_set<std::string>* values = EnumValuesOf(field, scope);
    return values != nullptr && values->count(text) != 0;
  }
  switch (field.type()) {
    case gp::FieldDescriptorProto::TYPE_INT32:
    case gp::FieldDescriptorProto::TYPE_SINT32:
    case gp::FieldDescriptorProto::TYPE_SFIXED32:
    case gp::FieldDescriptorProto::TYPE_INT64:
    case gp::FieldDescriptorProto::TYPE_SINT64:
    case gp::FieldDescriptorProto::TYPE_SFIXED64:
      return WholeTextParses(text, [](const char* s, char** end) { std::strtoll(s, end, 0); });
    case gp::FieldDescriptorProto::TYPE_UINT32:
    case gp::FieldDescriptorProto::TYPE_FIXED32:
    case gp::FieldDescriptorProto::TYPE_UINT64:
    case gp::FieldDescriptorProto::TYPE_FIXED64:
      return WholeTextParses(text, [](const char* s, char** end) { std::strtoull(s, end, 0); });
    case gp::FieldDescriptorProto::TYPE_DOUBLE:
    case gp::FieldDescriptorProto::TYPE_FLOAT:
      return text == "inf" || text == "-inf" || text == "nan" ||
             WholeTextParses(text, [](const char* s, char** end) { std::strtod(s, end); });
    case gp::FieldDescriptorProto::TYPE_BOOL:
      return text == "true" || text == "false";
    case gp::FieldDescriptorProto::TYPE_ENUM: {
      const std::unordered_set<std::string>* values = EnumValuesOf(field, scope);
      return values != nullptr && values->count(text) != 0;
    }
    case gp::FieldDescriptorProto::TYPE_STRING:
    case gp::FieldDescriptorProto::TYPE_BYTES:
      return true;
    default:
      return false;  // messages and groups have no defaults
  }
}

}  // namespace corvane::luapb
