#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentCatalog.h"
#include "engine/core/JsonDepth.h"

namespace engine {

// Reads catalog text straight into a ContentCatalog, event by event (no JSON
// document in between: on a big catalog the document cost more than all the
// rest). Entries may come before the name tables and the bundles, so index
// checks against those wait for the end; every other check happens as the
// value goes by. Faults are reported in the same order as a reader that
// checks the whole document top-down would: malformed JSON first, then the
// top-level fields, the bundles, the name tables and the entries.
class CatalogParser {
 public:
  static bool Parse(std::string_view text, ContentCatalog& out, std::string& error);

  // The events of JsonEventReader. False stops the read.
  bool null();
  bool boolean(bool value);
  bool number_integer(std::int64_t value);
  bool number_unsigned(std::uint64_t value);
  bool number_float(std::string_view text);
  bool string(std::string& value);
  bool start_object();
  bool key(std::string& name);
  bool end_object();
  bool start_array();
  bool end_array();
  void parse_error();

 private:
  enum class Kind { Null, Bool, Negative, Unsigned, Float, String, Object, Array };
  // One scalar or the start of a container, as the handlers see it.
  struct Value {
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    std::uint64_t unsignedValue = 0;
    const std::string* text = nullptr;
    bool isInteger() const { return kind == Kind::Negative || kind == Kind::Unsigned; }
    bool isContainer() const { return kind == Kind::Object || kind == Kind::Array; }
  };
  enum class Frame { Skip, Root, Bundles, Bundle, Entries, Entry, EntryBundles, EntryLabels, Names };
  struct OpenFrame {
    Frame frame;
    std::size_t count = 0;  // elements seen (arrays)
  };
  enum class Presence { Missing, Wrong, Present };
  struct StringField {
    Presence presence = Presence::Missing;
    std::string value;
  };
  struct IntegerField {
    Presence presence = Presence::Missing;  // Wrong: present but not an integer
    std::int64_t value = 0;
    bool fitsInt64 = true;
  };
  struct BundleDraft {
    StringField name, internalId, sha256;
    IntegerField size;
  };
  // Where in an entry a fault sits, in checking order: the shape first,
  // then slot by slot, a list before its elements.
  struct EntrySpot {
    int slot = -1;          // -1: the entry's shape
    std::size_t index = 0;  // 0: the slot itself; i + 1: element i of a list slot
    bool operator<(const EntrySpot& other) const {
      return slot != other.slot ? slot < other.slot : index < other.index;
    }
  };
  struct EntryFault {
    std::size_t entry = 0;
    EntrySpot spot;
    std::string what;
  };
  // Table indices of one entry, resolved once the tables are read.
  struct EntryIndices {
    std::uint32_t type = 0;
    std::uint32_t labelBegin = 0;
    std::uint32_t labelEnd = 0;
  };
  struct NameTable {
    const char* key = "";
    Presence presence = Presence::Missing;
    std::vector<std::string> names{};
    std::optional<std::string> fault{};
  };

  // Each handler answers the frame to open when the value is a container
  // (none: its content is skipped).
  bool OnValue(const Value& value);
  std::optional<Frame> OnTopLevel(const Value& value);
  std::optional<Frame> OnRootField(const Value& value);
  std::optional<Frame> OnBundle(const Value& value);
  std::optional<Frame> OnBundleField(const Value& value);
  std::optional<Frame> OnEntry(const Value& value);
  std::optional<Frame> OnEntrySlot(const Value& value);
  std::optional<Frame> OnEntryBundle(const Value& value);
  std::optional<Frame> OnEntryLabel(const Value& value);
  std::optional<Frame> OnName(const Value& value);
  void CloseBundle();
  void CloseEntry();
  // Keeps the earliest fault of the entry being read.
  void MarkEntry(EntrySpot spot, std::string what);

  static void ReadStringField(const Value& value, StringField& field);
  static void ReadIntegerField(const Value& value, IntegerField& field);
  static std::optional<std::string> CheckRequired(const StringField& field, const std::string& path);
  static std::optional<std::string> CheckBundle(const BundleDraft& draft, const std::string& path);
  static std::string BundlePath(std::size_t index);
  bool Finish(ContentCatalog& out, std::string& error);
  std::optional<std::string> FirstFault() const;
  std::optional<std::string> FirstEntryFault() const;

  std::vector<OpenFrame> frames_;
  std::string key_;  // last key of the innermost object
  bool rootIsObject_ = false;
  bool syntaxError_ = false;
  bool tooDeep_ = false;

  StringField format_, locatorId_;
  IntegerField version_;
  Presence bundlesPresence_ = Presence::Missing;
  Presence entriesPresence_ = Presence::Missing;
  NameTable types_{.key = "types"};
  NameTable labels_{.key = "labels"};
  NameTable* names_ = nullptr;  // the table being read

  ContentCatalog catalog_;
  BundleDraft bundle_;
  std::optional<std::string> bundleFault_;

  std::vector<EntryIndices> entryIndices_;
  std::vector<std::uint32_t> labelIndices_;
  std::optional<EntrySpot> entryFault_;  // of the entry being read
  std::string entryFaultWhat_;
  std::optional<EntryFault> firstEntryFault_;
};

}  // namespace engine
