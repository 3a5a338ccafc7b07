/*
 * Turns JSON events into a ContentCatalog with a stack of frames, where the top frame tells what
 * the innermost open container means. OnValue hands each value to the handler of that frame, which
 * stores it or notes a fault and names the frame a container opens. Faults in the content do not
 * stop the read, because a later value may hold one that ranks earlier; Finish picks the one to
 * report. Type and label indices are kept aside until Finish, when the tables are complete, and
 * are then replaced by names.
 */
#include "engine/content/CatalogParser.h"

#include <climits>
#include <limits>

#include "engine/content/Hash128.h"
#include "engine/content/JsonEventReader.h"
#include "engine/content/SafeFileName.h"

namespace engine {

namespace {

constexpr const char* kEntryShape = "expected [address, internalId, type, bundles, labels]";

std::string Fault(const std::string& path, const std::string& what) { return "catalog: " + path + ": " + what; }

std::string Index(std::size_t i) { return "[" + std::to_string(i) + "]"; }

// Hash128 takes 32 digits, so a 64-digit text is checked as two halves.
bool IsHex64(const std::string& text) {
  return text.size() == 64 && Hash128::Parse(std::string_view(text).substr(0, 32)).isValid() &&
         Hash128::Parse(std::string_view(text).substr(32)).isValid();
}

}  // namespace

bool CatalogParser::Parse(std::string_view text, ContentCatalog& out, std::string& error) {
  CatalogParser parser;
  // A well-formed catalog nests four frames deep at most (Root, Entries, Entry, EntryBundles), so
  // the stack need not grow while reading one.
  parser.frames_.reserve(8);
  // What Read returns is not used: a stopped read shows in syntaxError_ or tooDeep_, which
  // FirstFault looks at.
  JsonEventReader<CatalogParser>(text, parser).Read();
  return parser.Finish(out, error);
}

// --- events -----------------------------------------------------------------

bool CatalogParser::null() { return OnValue({}); }
// The value itself is dropped, since no field takes a boolean and the kind is enough to reject it.
bool CatalogParser::boolean(bool) { return OnValue({.kind = Kind::Bool}); }
// Integers from this event count as below zero; the handlers expect the others through
// number_unsigned.
bool CatalogParser::number_integer(std::int64_t value) { return OnValue({.kind = Kind::Negative, .integer = value}); }
bool CatalogParser::number_unsigned(std::uint64_t value) {
  return OnValue({.kind = Kind::Unsigned, .unsignedValue = value});
}
bool CatalogParser::number_float(std::string_view) { return OnValue({.kind = Kind::Float}); }
// Value only points at the caller's string, so a handler must copy the text and not keep the
// Value.
bool CatalogParser::string(std::string& value) { return OnValue({.kind = Kind::String, .text = &value}); }
bool CatalogParser::start_object() { return OnValue({.kind = Kind::Object}); }
bool CatalogParser::start_array() { return OnValue({.kind = Kind::Array}); }

bool CatalogParser::key(std::string& name) {
  // Keys matter in just these two objects. Overwriting key_ is harmless, as the next value in an
  // object follows its own key.
  const Frame top = frames_.back().frame;
  if (top == Frame::Root || top == Frame::Bundle) key_ = name;
  return true;
}

bool CatalogParser::end_object() {
  const Frame closed = frames_.back().frame;
  frames_.pop_back();
  if (closed == Frame::Bundle) CloseBundle();
  return true;
}

bool CatalogParser::end_array() {
  // A copy, not a reference: pop_back ends the life of the frame it would refer to.
  const OpenFrame closed = frames_.back();
  frames_.pop_back();
  if (closed.frame == Frame::Entry) {
    // Labels may be left out, hence four or five slots. The shape's spot sorts before every slot,
    // so for ["", "x"] this replaces the fault already noted for the empty address.
    if (closed.count < 4 || closed.count > 5) MarkEntry({}, kEntryShape);
    CloseEntry();
  } else if (closed.frame == Frame::EntryBundles && closed.count == 0) {
    // An entry needs at least one bundle, while an empty label list is accepted. The fault belongs
    // to the slot, so its index is 0.
    MarkEntry({3, 0}, "expected bundle indices");
  }
  return true;
}

void CatalogParser::parse_error() { syntaxError_ = true; }

// --- values by place ----------------------------------------------------------

bool CatalogParser::OnValue(const Value& value) {
  // Tested before the handler runs, so a container that is too deep leaves no trace in the catalog
  // or on the stack.
  if (value.isContainer() && frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
    tooDeep_ = true;
    return false;
  }
  std::optional<Frame> opened;
  if (frames_.empty()) {
    opened = OnTopLevel(value);
  } else {
    switch (frames_.back().frame) {
      // Everything inside a skipped container is skipped too, but nested containers still get
      // frames so that each end event pops its own.
      case Frame::Skip: opened = Frame::Skip; break;
      case Frame::Root: opened = OnRootField(value); break;
      case Frame::Bundles: opened = OnBundle(value); break;
      case Frame::Bundle: opened = OnBundleField(value); break;
      case Frame::Entries: opened = OnEntry(value); break;
      case Frame::Entry: opened = OnEntrySlot(value); break;
      case Frame::EntryBundles: opened = OnEntryBundle(value); break;
      case Frame::EntryLabels: opened = OnEntryLabel(value); break;
      case Frame::Names: opened = OnName(value); break;
    }
    // Counted after the handler, which therefore sees the position of the current element: 0 for
    // the first. It must also happen before the push below, while back() is still the parent.
    ++frames_.back().count;
  }
  // A container the handler did not want still needs a frame, or its end event would pop the
  // parent's.
  if (value.isContainer()) frames_.push_back({opened.value_or(Frame::Skip)});
  return true;
}

std::optional<CatalogParser::Frame> CatalogParser::OnTopLevel(const Value& value) {
  // A scalar at the top opens no frame; the flag alone lets FirstFault report it.
  rootIsObject_ = value.kind == Kind::Object;
  return rootIsObject_ ? Frame::Root : Frame::Skip;
}

std::optional<CatalogParser::Frame> CatalogParser::OnRootField(const Value& value) {
  // A repeated key replaces what the earlier one gave, as in a JSON document.
  if (key_ == "format") {
    ReadStringField(value, format_);
  } else if (key_ == "version") {
    ReadIntegerField(value, version_);
  } else if (key_ == "locatorId") {
    ReadStringField(value, locatorId_);
  } else if (key_ == "bundles") {
    // Everything gathered from an earlier "bundles" goes, its fault included, even when the new
    // value is not an array.
    catalog_.bundles.clear();
    bundleFault_.reset();
    bundlesPresence_ = value.kind == Kind::Array ? Presence::Present : Presence::Wrong;
    if (value.kind == Kind::Array) return Frame::Bundles;
  } else if (key_ == "entries") {
    // These go together: entryIndices_[i] belongs to entries[i], and its label range points into
    // labelIndices_.
    catalog_.entries.clear();
    entryIndices_.clear();
    labelIndices_.clear();
    firstEntryFault_.reset();
    entriesPresence_ = value.kind == Kind::Array ? Presence::Present : Presence::Wrong;
    if (value.kind == Kind::Array) return Frame::Entries;
  } else if (key_ == "types" || key_ == "labels") {
    // OnName fills whichever table this points at, so one frame kind serves both arrays.
    names_ = key_ == "types" ? &types_ : &labels_;
    *names_ = NameTable{.key = names_->key};
    // Has to follow the reset, which puts presence back to Missing.
    names_->presence = value.kind == Kind::Array ? Presence::Present : Presence::Wrong;
    if (value.kind == Kind::Array) return Frame::Names;
  }
  return std::nullopt;
}

std::optional<CatalogParser::Frame> CatalogParser::OnBundle(const Value& value) {
  // An element of the wrong kind takes a place as well, so positions stay equal to the indices
  // that entries and fault paths use.
  catalog_.bundles.emplace_back();
  if (value.kind == Kind::Object) {
    // Starts from an empty draft, so a field this bundle lacks is seen as Missing and not
    // inherited from the one before.
    bundle_ = BundleDraft{};
    return Frame::Bundle;
  }
  if (!bundleFault_) bundleFault_ = Fault(BundlePath(catalog_.bundles.size() - 1), "expected an object");
  return std::nullopt;
}

std::optional<CatalogParser::Frame> CatalogParser::OnBundleField(const Value& value) {
  if (key_ == "name") {
    ReadStringField(value, bundle_.name);
  } else if (key_ == "internalId") {
    ReadStringField(value, bundle_.internalId);
  } else if (key_ == "sha256") {
    ReadStringField(value, bundle_.sha256);
  } else if (key_ == "size") {
    ReadIntegerField(value, bundle_.size);
  }
  return std::nullopt;
}

void CatalogParser::CloseBundle() {
  const std::size_t index = catalog_.bundles.size() - 1;
  if (bundleFault_) return;  // the first fault is the one reported; the rest need not be kept
  // Checked on closing because the keys may come in any order and a missing one shows only now.
  bundleFault_ = CheckBundle(bundle_, BundlePath(index));
  if (bundleFault_) return;
  ContentCatalog::Bundle& bundle = catalog_.bundles[index];
  bundle.name = std::move(bundle_.name.value);
  bundle.internalId = std::move(bundle_.internalId.value);
  bundle.sha256 = std::move(bundle_.sha256.value);
  bundle.size = bundle_.size.value;
}

std::optional<CatalogParser::Frame> CatalogParser::OnEntry(const Value& value) {
  catalog_.entries.emplace_back();
  // Grows in step with entries, for faulty elements too; Finish and FirstEntryFault use one index
  // for both.
  entryIndices_.emplace_back();
  entryFault_.reset();
  if (value.kind == Kind::Array) return Frame::Entry;
  MarkEntry({}, kEntryShape);
  // No Entry frame is opened for this element, so end_array will not close it.
  CloseEntry();
  return std::nullopt;
}

std::optional<CatalogParser::Frame> CatalogParser::OnEntrySlot(const Value& value) {
  ContentCatalog::Entry& entry = catalog_.entries.back();
  const bool nonEmptyText = value.kind == Kind::String && !value.text->empty();
  switch (frames_.back().count) {
    case 0:
      if (nonEmptyText) entry.address = *value.text;
      else MarkEntry({0, 0}, "expected an address");
      return std::nullopt;
    case 1:
      if (nonEmptyText) entry.internalId = *value.text;
      else MarkEntry({1, 0}, "expected an internal id");
      return std::nullopt;
    case 2:
      // The range is tested before the cast: 4294967296 would otherwise become 0 and name the
      // first type.
      if (value.kind == Kind::Unsigned && value.unsignedValue <= std::numeric_limits<std::uint32_t>::max()) {
        entryIndices_.back().type = static_cast<std::uint32_t>(value.unsignedValue);
      } else {
        MarkEntry({2, 0}, "expected an index into types");
      }
      return std::nullopt;
    case 3:
      if (value.kind == Kind::Array) return Frame::EntryBundles;
      MarkEntry({3, 0}, "expected bundle indices");
      return std::nullopt;
    case 4:
      if (value.kind == Kind::Array) {
        // Opens an empty range at the end of the list all entries share; two entries with 2 and 3
        // labels get 0 to 2 and 2 to 5, ends excluded. An entry without this slot keeps 0 to 0,
        // which means no labels.
        entryIndices_.back().labelBegin = entryIndices_.back().labelEnd =
            static_cast<std::uint32_t>(labelIndices_.size());
        return Frame::EntryLabels;
      }
      MarkEntry({4, 0}, "expected label indices");
      return std::nullopt;
    default:
      MarkEntry({}, kEntryShape);
      return std::nullopt;
  }
}

std::optional<CatalogParser::Frame> CatalogParser::OnEntryBundle(const Value& value) {
  // After a fault nothing later in the entry is looked at, so nothing is kept either.
  if (entryFault_) return std::nullopt;
  // Element positions are shifted by one because 0 stands for the slot itself: the third bundle
  // index gets {3, 3} and is reported as [3][2].
  const EntrySpot spot{3, frames_.back().count + 1};
  if (!value.isInteger()) {
    MarkEntry(spot, "expected a bundle index");
  } else if (value.kind == Kind::Negative) {
    MarkEntry(spot, "no bundle " + std::to_string(value.integer));
  } else if (value.unsignedValue > static_cast<std::uint64_t>(INT_MAX)) {
    MarkEntry(spot, "no bundle " + std::to_string(value.unsignedValue));
  } else {
    // Only the fit into an int is known here; whether such a bundle exists is tested in
    // FirstEntryFault.
    catalog_.entries.back().bundles.push_back(static_cast<int>(value.unsignedValue));
  }
  return std::nullopt;
}

std::optional<CatalogParser::Frame> CatalogParser::OnEntryLabel(const Value& value) {
  if (entryFault_) return std::nullopt;
  if (value.kind == Kind::Unsigned && value.unsignedValue <= std::numeric_limits<std::uint32_t>::max()) {
    labelIndices_.push_back(static_cast<std::uint32_t>(value.unsignedValue));
    // Moves with each push. The range stays unbroken because one entry's labels are all read
    // before the next entry starts.
    ++entryIndices_.back().labelEnd;
  } else {
    MarkEntry({4, frames_.back().count + 1}, "expected an index into labels");
  }
  return std::nullopt;
}

std::optional<CatalogParser::Frame> CatalogParser::OnName(const Value& value) {
  if (value.kind == Kind::String && !value.text->empty()) {
    // A rejected name is not stored, so later ones move up. No index is resolved against such a
    // table, as its fault makes Finish fail first.
    names_->names.push_back(*value.text);
  } else if (!names_->fault) {
    names_->fault = Fault(std::string("$.") + names_->key + Index(frames_.back().count), "expected a name");
  }
  return std::nullopt;
}

void CatalogParser::MarkEntry(EntrySpot spot, std::string what) {
  // The lowest spot wins, whatever the order of arrival; at an equal spot the first message stays.
  if (entryFault_ && !(spot < *entryFault_)) return;
  entryFault_ = spot;
  entryFaultWhat_ = std::move(what);
}

void CatalogParser::CloseEntry() {
  // Entries close in order, so the first faulty one kept is the lowest, and later ones could not
  // be reported before it.
  if (!entryFault_ || firstEntryFault_) return;
  firstEntryFault_ = EntryFault{catalog_.entries.size() - 1, *entryFault_, std::move(entryFaultWhat_)};
}

// --- fields -------------------------------------------------------------------

void CatalogParser::ReadStringField(const Value& value, StringField& field) {
  field.presence = value.kind == Kind::String ? Presence::Present : Presence::Wrong;
  if (value.kind == Kind::String) field.value = *value.text;
}

void CatalogParser::ReadIntegerField(const Value& value, IntegerField& field) {
  field.presence = value.isInteger() ? Presence::Present : Presence::Wrong;
  // 9223372036854775808 is one too many for int64 and turns negative in the cast below; this flag
  // records that the value is not the one written.
  field.fitsInt64 = value.kind == Kind::Negative ||
                    value.unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  field.value = value.kind == Kind::Negative ? value.integer : static_cast<std::int64_t>(value.unsignedValue);
}

std::optional<std::string> CatalogParser::CheckRequired(const StringField& field, const std::string& path) {
  switch (field.presence) {
    case Presence::Missing: return Fault(path, "missing");
    case Presence::Wrong: return Fault(path, "expected a string");
    case Presence::Present: break;
  }
  if (field.value.empty()) return Fault(path, "empty");
  return std::nullopt;
}

std::optional<std::string> CatalogParser::CheckBundle(const BundleDraft& draft, const std::string& path) {
  if (auto fault = CheckRequired(draft.name, path + ".name")) return fault;
  if (!IsSafeFileName(draft.name.value)) return Fault(path + ".name", "not a plain file name");
  if (auto fault = CheckRequired(draft.internalId, path + ".internalId")) return fault;
  if (auto fault = CheckRequired(draft.sha256, path + ".sha256")) return fault;
  if (!IsHex64(draft.sha256.value)) return Fault(path + ".sha256", "expected 64 hex digits");
  // Zero is accepted as a size. Missing, non-integer, too large and negative sizes share one
  // message.
  if (draft.size.presence != Presence::Present || !draft.size.fitsInt64 || draft.size.value < 0) {
    return Fault(path + ".size", "expected a byte count");
  }
  return std::nullopt;
}

std::string CatalogParser::BundlePath(std::size_t index) { return "$.bundles" + Index(index); }

// --- the end ----------------------------------------------------------------------

bool CatalogParser::Finish(ContentCatalog& out, std::string& error) {
  // Getting past this proves every type and label index in range, so the lookups below do without
  // checks.
  if (auto fault = FirstFault()) {
    error = std::move(*fault);
    return false;
  }
  for (std::size_t i = 0; i < catalog_.entries.size(); ++i) {
    ContentCatalog::Entry& entry = catalog_.entries[i];
    const EntryIndices& indices = entryIndices_[i];
    entry.type = types_.names[indices.type];
    entry.labels.reserve(indices.labelEnd - indices.labelBegin);
    for (std::uint32_t at = indices.labelBegin; at < indices.labelEnd; ++at) {
      // Copied, not moved, since several entries may use the same name.
      entry.labels.push_back(labels_.names[labelIndices_[at]]);
    }
  }
  catalog_.locatorId = std::move(locatorId_.value);
  // The caller's catalog is written only here, so a failed parse leaves it as it was.
  out = std::move(catalog_);
  return true;
}

std::optional<std::string> CatalogParser::FirstFault() const {
  // A stopped read leaves fields and tables partly filled, so these two tests come before any that
  // look at them.
  if (tooDeep_) return Fault("$", JsonDepth::TooDeep());
  if (syntaxError_) return Fault("$", "not JSON");
  if (!rootIsObject_) return Fault("$", "expected an object");
  if (auto fault = CheckRequired(format_, "$.format")) return fault;
  if (format_.value != ContentCatalog::kFormat) {
    return Fault("$.format", "expected \"" + std::string(ContentCatalog::kFormat) + "\"");
  }
  if (version_.presence != Presence::Present || version_.value != ContentCatalog::kVersion) {
    return Fault("$.version", "expected " + std::to_string(ContentCatalog::kVersion));
  }
  if (auto fault = CheckRequired(locatorId_, "$.locatorId")) return fault;
  if (bundlesPresence_ != Presence::Present) return Fault("$.bundles", "expected an array");
  if (entriesPresence_ != Presence::Present) return Fault("$.entries", "expected an array");
  if (bundleFault_) return bundleFault_;
  for (const NameTable* table : {&types_, &labels_}) {
    if (table->presence != Presence::Present) return Fault(std::string("$.") + table->key, "expected an array");
    if (table->fault) return table->fault;
  }
  return FirstEntryFault();
}

// Entries in order: the index checks that had to wait for the tables, up to
// the first fault found while reading.
std::optional<std::string> CatalogParser::FirstEntryFault() const {
  // Entries after the first faulty one cannot change the answer. The faulty one is included,
  // because an index in it may fail at an earlier spot.
  const std::size_t count = firstEntryFault_ ? firstEntryFault_->entry + 1 : catalog_.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const bool faulty = firstEntryFault_ && firstEntryFault_->entry == i;
    // In the faulty entry only spots ahead of the noted fault count. With a fault at {3, 2}, the
    // type and the first bundle index are still tested, the labels are not. A shape fault has
    // nothing ahead of it, so the default type 0 of a malformed entry is not tested.
    const auto before = [&](EntrySpot spot) { return !faulty || spot < firstEntryFault_->spot; };
    const std::string path = "$.entries" + Index(i);
    const EntryIndices& indices = entryIndices_[i];
    if (before({2, 0}) && indices.type >= types_.names.size()) {
      return Fault(path + "[2]", "expected an index into types");
    }
    const std::vector<int>& bundles = catalog_.entries[i].bundles;
    for (std::size_t j = 0; j < bundles.size(); ++j) {
      if (before({3, j + 1}) && static_cast<std::size_t>(bundles[j]) >= catalog_.bundles.size()) {
        return Fault(path + "[3]" + Index(j), "no bundle " + std::to_string(bundles[j]));
      }
    }
    for (std::uint32_t at = indices.labelBegin; at < indices.labelEnd; ++at) {
      // Back from the shared list to the position within this entry's own labels, which the path
      // shows.
      const std::size_t j = at - indices.labelBegin;
      if (before({4, j + 1}) && labelIndices_[at] >= labels_.names.size()) {
        return Fault(path + "[4]" + Index(j), "expected an index into labels");
      }
    }
  }
  if (!firstEntryFault_) return std::nullopt;
  const EntrySpot spot = firstEntryFault_->spot;
  std::string path = "$.entries" + Index(firstEntryFault_->entry);
  // For entry 7, the shape gives $.entries[7], spot {3, 0} gives $.entries[7][3] and spot {3, 2}
  // gives $.entries[7][3][1].
  if (spot.slot >= 0) path += Index(static_cast<std::size_t>(spot.slot));
  if (spot.index > 0) path += Index(spot.index - 1);
  return Fault(path, firstEntryFault_->what);
}

}  // namespace engine
