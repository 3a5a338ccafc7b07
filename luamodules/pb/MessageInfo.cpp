/*
 * Flattens message and enum descriptors into tables for lookup by name and by number. The
 * constructors do all the work, letting SchemaFacts override the descriptor wherever the pool
 * holds an altered version, and the find functions only read the result. Names are views or
 * pointers into descriptors and facts, so an info must be dropped before either of them.
 */
#include "luamodules/pb/MessageInfo.h"

#include <algorithm>

#include "luamodules/pb/Wire.h"

namespace corvane::luapb {

namespace gp = google::protobuf;

uint32_t WireTypeOf(gp::FieldDescriptor::Type type) {
  switch (type) {
    case gp::FieldDescriptor::TYPE_DOUBLE:
    case gp::FieldDescriptor::TYPE_FIXED64:
    case gp::FieldDescriptor::TYPE_SFIXED64:
      return kWireFixed64;
    case gp::FieldDescriptor::TYPE_FLOAT:
    case gp::FieldDescriptor::TYPE_FIXED32:
    case gp::FieldDescriptor::TYPE_SFIXED32:
      return kWireFixed32;
    case gp::FieldDescriptor::TYPE_STRING:
    case gp::FieldDescriptor::TYPE_BYTES:
    case gp::FieldDescriptor::TYPE_MESSAGE:
      return kWireBytes;
    case gp::FieldDescriptor::TYPE_GROUP:
      return kWireGroupStart;
    // Bool, enum and the integer types without a fixed width all travel as varints.
    default:
      return kWireVarint;
  }
}

EnumInfo::EnumInfo(const gp::EnumDescriptor* d, const SchemaFacts& facts)
    : descriptor(d), fullName("." + d->full_name()) {
  // The pool may know some values under fresh names (clashes in scope).
  auto loaded = facts.enumValueNames.find(d->full_name());
  // The replacement names are used only if there is one per value, since they are matched by
  // index.
  const bool renamed = loaded != facts.enumValueNames.end() && loaded->second.size() == size_t(d->value_count());
  // A hollow enum gets no names at all. NameOf may still find the pool's value by number, but its
  // index then lies beyond names_ and the answer is nullptr.
  const int count = facts.hollowEnums.count(d->full_name()) != 0 ? 0 : d->value_count();  // no stand-ins
  for (int i = 0; i < count; ++i) {
    const std::string* name = renamed ? &loaded->second[size_t(i)] : &d->value(i)->name();
    names_.push_back(name);
    byName.emplace(*name, d->value(i)->number());
  }
}

// Goes from the number to the value's declaration index and from there to names_, so a renamed
// value is reported under its loaded name.
const std::string* EnumInfo::NameOf(int32_t number) const {
  const gp::EnumValueDescriptor* value = descriptor->FindValueByNumber(number);
  return value == nullptr || size_t(value->index()) >= names_.size() ? nullptr : names_[size_t(value->index())];
}

MessageInfo::MessageInfo(const gp::Descriptor* d, const std::vector<const gp::FieldDescriptor*>& extensions,
                         const SchemaFacts& facts)
    : descriptor(d),
      fullName("." + d->full_name()),
      proto3(facts.proto3Files.count(d->file()->name()) != 0),
      isMapEntry(facts.mapEntries.count(d->full_name()) != 0) {
  std::vector<const gp::FieldDescriptor*> all;
  for (int i = 0; i < d->field_count(); ++i) all.push_back(d->field(i));
  all.insert(all.end(), extensions.begin(), extensions.end());
  uint32_t maxSmall = 0;
  for (const gp::FieldDescriptor* f : all) {
    FieldInfo info;
    info.descriptor = f;
    info.name = f->name();
    auto loadedNumber = facts.fieldNumbers.find(f->full_name());
    info.number = loadedNumber != facts.fieldNumbers.end() ? loadedNumber->second : uint32_t(f->number());
    info.type = f->type();
    info.wire = WireTypeOf(f->type());
    info.repeated = f->is_repeated();
    info.packed = f->is_packed();
    // Taken from the file that declares the field, so an extension can differ here from the
    // message it extends.
    info.proto3 = facts.proto3Files.count(f->file()->name()) != 0;
    // The pool sees every file as proto2 without map_entry options; the
    // facts of the original files decide instead.
    info.map = info.repeated && f->message_type() != nullptr &&
               facts.mapEntries.count(f->message_type()->full_name()) != 0;
    // A singular field tracks presence if it is a message, sits in a oneof or comes from a
    // non-proto3 file. A plain proto3 int32 does not, and neither does any repeated field.
    info.hasPresence = !info.repeated && (info.isMessage() || f->containing_oneof() != nullptr || !info.proto3);
    if (f->containing_oneof() != nullptr) info.oneofName = f->containing_oneof()->name();
    auto loose = facts.looseDefaults.find(f->full_name());
    if (loose != facts.looseDefaults.end()) info.looseDefault = &loose->second;
    fields.push_back(info);
    // Numbers below 1024 are looked up in an array just large enough for the greatest of them.
    // Fields 1, 2, 15 and 5000 give 16 slots, and 5000 goes to the hash map.
    if (info.number < 1024) maxSmall = std::max(maxSmall, info.number + 1);
  }
  smallNumbers_.assign(maxSmall, -1);
  for (uint32_t i = 0; i < fields.size(); ++i) {
    byName_.emplace(fields[i].name, i);
    if (fields[i].number < maxSmall) {
      smallNumbers_[fields[i].number] = int32_t(i);
    } else {
      largeNumbers_.emplace(fields[i].number, i);
    }
  }
  // Pointers are taken only now that `fields` is complete, since growth would move its elements.
  // For the same reason nothing may be added to it later.
  for (const FieldInfo& f : fields) byNumberOrder_.push_back(&f);
  std::sort(byNumberOrder_.begin(), byNumberOrder_.end(),
            [](const FieldInfo* a, const FieldInfo* b) { return a->number < b->number; });
}

const FieldInfo* MessageInfo::FindByName(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &fields[it->second];
}

const FieldInfo* MessageInfo::FindByNumber(uint32_t number) const {
  // Must split at the same bound as the constructor: numbers inside the array are never in the
  // map, so -1 there is a final miss.
  if (number < smallNumbers_.size()) {
    const int32_t index = smallNumbers_[number];
    return index < 0 ? nullptr : &fields[size_t(index)];
  }
  auto it = largeNumbers_.find(number);
  return it == largeNumbers_.end() ? nullptr : &fields[it->second];
}


}  // namespace corvane::luapb
