/*
 * Converts the prop rules between flat JSON text and Option objects, in both directions. Reading
 * parses the text, then the Reader walks down from document to option to node, checking each
 * object's member names before taking its values. A refusal makes the helpers return false up the
 * chain, with one message left in a shared string. The options gather in a local list that
 * replaces the caller's only after the whole walk has passed. Writing goes the other way and has
 * each SerializationNode refresh its flat fields first, because those are what the text holds.
 */
#include "host/level/PropJsonFormat.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/JsonReader.h"

namespace Level::PropSelect {
namespace {

using json = nlohmann::json;

// Names a value for the "got" half of an error message. Numbers also show their value, so a range
// error reads "got integer 2147483648" and a fraction "got number 1.5".
std::string KindOf(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    case json::value_t::number_float: return "number " + value.dump();
    default: return "integer " + value.dump();
  }
}

// Walks one text; the first problem stops it.
class Reader {
 public:
  // Keeps a reference to the caller's string, so that string must outlive the reader; it is
  // written only on failure.
  explicit Reader(std::string& error) : error_(error) {}

  bool Document(const json& doc, std::vector<engine::Ref<Option>>& options) {
    // The root is named "$" in messages, but paths below it start at "m_options" without that
    // prefix.
    if (!Keys(doc, "$", {"m_options"})) return false;
    const json* list = Member(doc, "m_options");
    // A document without the list is valid and yields no options. An explicit null is a present
    // member and fails the array check below.
    if (list == nullptr) return true;
    if (!list->is_array()) return Fail("m_options", "an array", *list);
    for (std::size_t i = 0; i < list->size(); ++i) {
      engine::Ref<Option> option = engine::MakeRef<Option>();
      // The index goes into the path, so a fault in the third option is reported under
      // "m_options[2]". Options already pushed stay in the vector on failure; Read discards them.
      if (!ReadOption((*list)[i], "m_options[" + std::to_string(i) + "]", *option)) return false;
      options.push_back(std::move(option));
    }
    return true;
  }

 private:
  bool ReadOption(const json& node, const std::string& path, Option& option) {
    if (!Keys(node, path, {"leaf", "desc", "level", "move", "eleID", "nodeList"})) return false;
    // Int writes a 32-bit integer, so the enum passes through a local that starts at the option's
    // default. A missing "leaf" therefore casts back to that same default.
    std::int32_t leaf = static_cast<std::int32_t>(option.leaf);
    // The chain stops at the first refusal, which keeps that member's message from being
    // overwritten by a later one.
    if (!Int(node, path, "leaf", leaf) || !Text(node, path, "desc", option.desc) ||
        !Int(node, path, "level", option.level) || !Int(node, path, "move", option.move) ||
        !Int(node, path, "eleID", option.eleID))
      return false;
    // The number is not matched against the named enumerators; whatever fits 32 bits is kept as it
    // is.
    option.leaf = static_cast<OptionLeaf>(leaf);
    const json* list = Member(node, "nodeList");
    if (list == nullptr) return true;
    if (!list->is_array()) return Fail(path + ".nodeList", "an array", *list);
    for (std::size_t i = 0; i < list->size(); ++i) {
      engine::Ref<SerializationNode> stored = engine::MakeRef<SerializationNode>();
      if (!ReadNode((*list)[i], path + ".nodeList[" + std::to_string(i) + "]", *stored)) return false;
      // Must follow ReadNode: it builds the in-memory node from the flat fields just read. With
      // type 3 and intVal 5 the result is a SpareSameRC whose count is 5.
      stored->OnAfterDeserialize();
      option.nodeList.push_back(std::move(stored));
    }
    return true;
  }

  bool ReadNode(const json& node, const std::string& path, SerializationNode& stored) {
    if (!Keys(node, path, {"type", "isPos", "compare", "intVal"})) return false;
    // Both enums take the same detour through integers as the option's leaf, so absent members
    // leave the defaults in place.
    std::int32_t type = static_cast<std::int32_t>(stored.type);
    std::int32_t compare = static_cast<std::int32_t>(stored.compare);
    if (!Int(node, path, "type", type) || !Bool(node, path, "isPos", stored.isPos) ||
        !Int(node, path, "compare", compare) || !Int(node, path, "intVal", stored.intVal))
      return false;
    stored.type = static_cast<NodeType>(type);
    stored.compare = static_cast<Comparer>(compare);
    return true;
  }

  // Checks for an object first, which Member's lookup by key relies on. A name outside the list is
  // refused rather than ignored, so a misspelt "levl" is reported and not silently replaced by a
  // default.
  bool Keys(const json& node, const std::string& path, std::initializer_list<const char*> known) {
    if (!node.is_object()) return Fail(path, "an object", node);
    for (const auto& item : node.items()) {
      bool found = false;
      for (const char* key : known) found = found || item.key() == key;
      if (!found) return error_ = path + "." + item.key() + ": unknown member", false;
    }
    return true;
  }

  // Null means the key is absent. The pointer refers into the document and holds only while that
  // document is alive and unchanged.
  static const json* Member(const json& node, const char* key) {
    const auto found = node.find(key);
    return found == node.end() ? nullptr : &*found;
  }

  // Accepts a number in whichever of the library's three numeric forms it was stored, provided its
  // value is whole and fits. An absent key succeeds and leaves `out` alone, which is how defaults
  // survive.
  bool Int(const json& node, const std::string& path, const char* key, std::int32_t& out) {
    const json* value = Member(node, key);
    if (value == nullptr) return true;
    // Both limits are exactly representable as doubles, so the comparisons below lose nothing at
    // the edges.
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    // The library also answers true to is_number_integer for unsigned values, hence the second
    // test; this branch is left with the signed ones.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
      const std::int64_t v = value->get<std::int64_t>();
      if (v >= kLow && v <= kHigh) return out = static_cast<std::int32_t>(v), true;
    } else if (value->is_number_unsigned()) {
      const std::uint64_t v = value->get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(kHigh)) return out = static_cast<std::int32_t>(v), true;
    } else if (value->is_number_float()) {
      const double v = value->get<double>();
      // Whole floats pass, so 3.0 gives 3 while 3.5 is refused. The range test has to come before
      // the cast, because converting an out-of-range double to an integer is undefined.
      if (std::isfinite(v) && v == std::floor(v) && v >= kLow && v <= kHigh)
        return out = static_cast<std::int32_t>(v), true;
    }
    return Fail(path + "." + key, "a 32-bit integer", *value);
  }

  bool Bool(const json& node, const std::string& path, const char* key, bool& out) {
    const json* value = Member(node, key);
    if (value == nullptr) return true;
    if (!value->is_boolean()) return Fail(path + "." + key, "a boolean", *value);
    out = value->get<bool>();
    return true;
  }

  bool Text(const json& node, const std::string& path, const char* key, std::string& out) {
    const json* value = Member(node, key);
    if (value == nullptr) return true;
    if (!value->is_string()) return Fail(path + "." + key, "a string", *value);
    out = value->get<std::string>();
    return true;
  }

  bool Fail(const std::string& path, const char* expected, const json& got) {
    error_ = path + ": expected " + expected + ", got " + KindOf(got);
    return false;
  }

  std::string& error_;
};

}  // namespace

bool PropJsonFormat::Read(std::string_view text, std::string_view file, PropJsonObj& out, std::string& error) {
  const std::string prefix = "prop rules \"" + std::string(file) + "\": ";
  json doc;
  std::string problem;
  // A syntax error and a refused member both arrive in `problem` and get the same file prefix, so
  // callers see one message format.
  if (engine::JsonReader::Parse(text, doc, problem) != engine::JsonReader::Result::Ok) {
    error = prefix + problem;
    return false;
  }
  std::vector<engine::Ref<Option>> options;
  if (!Reader(problem).Document(doc, options)) {
    error = prefix + problem;
    return false;
  }
  // Replaces the earlier rules instead of adding to them; a text without options empties the list.
  out.m_options = std::move(options);
  return true;
}

// Null options and null nodes are left out, so later entries move up: a list of three with a null
// in the middle is written as two.
std::string PropJsonFormat::Write(const std::vector<engine::Ref<Option>>& options) {
  // The ordered variant keeps members in insertion order, so the same rules always give the same
  // text.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const engine::Ref<Option>& option : options) {
    if (!option) continue;
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    for (const engine::Ref<SerializationNode>& stored : option->nodeList) {
      if (!stored) continue;
      // Changes the stored object, not just the output: edits made to the in-memory node reach the
      // flat fields here, before they are read below.
      stored->OnBeforeSerialize();
      nodes.push_back({{"type", static_cast<std::int32_t>(stored->type)},
                       {"isPos", stored->isPos},
                       {"compare", static_cast<std::int32_t>(stored->compare)},
                       {"intVal", stored->intVal}});
    }
    list.push_back({{"leaf", static_cast<std::int32_t>(option->leaf)},
                    {"desc", option->desc},
                    {"level", option->level},
                    {"move", option->move},
                    {"eleID", option->eleID},
                    {"nodeList", std::move(nodes)}});
  }
  nlohmann::ordered_json doc;
  doc["m_options"] = std::move(list);
  // Invalid UTF-8 in a description is written replaced, never thrown.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Level::PropSelect
