/*
 * Reads typed fields from one JSON object and words the problems for the user. A caller runs
 * IsObject first, then Known and the typed readers in a row, and tests ok() once at the end. The
 * typed readers fetch their value through Find, which yields null after an earlier error, so the
 * first message is the one kept.
 */
#include "tools/corvane/JsonFields.h"

#include <algorithm>
#include <cstring>

namespace corvane {

JsonFields::JsonFields(std::string document, const nlohmann::json& object, std::string& error)
    : document_(std::move(document)), object_(object), error_(error) {}

bool JsonFields::IsObject() {
  // Tested first because a discarded value is not an object either and would otherwise get the
  // less helpful type message.
  if (object_.is_discarded()) {
    if (ok()) error_ = document_ + ": not valid JSON";
    return false;
  }
  if (!object_.is_object()) {
    Fail("", "an object", &object_);
    return false;
  }
  return true;
}

void JsonFields::Known(std::initializer_list<const char*> keys) {
  if (!ok()) return;
  for (const auto& item : object_.items()) {
    const bool known = std::any_of(keys.begin(), keys.end(),
                                   [&](const char* k) { return item.key() == k; });
    if (!known) {
      error_ = document_ + ": " + item.key() + ": unknown key";
      return;
    }
  }
}

// Null can mean an earlier error, an absent optional key or a missing required one; callers leave
// their target alone in all three, which is how defaults survive. An explicit JSON null is found
// and then fails the caller's type check.
const nlohmann::json* JsonFields::Find(const char* key, bool required) {
  if (!ok()) return nullptr;
  auto found = object_.find(key);
  if (found == object_.end()) {
    if (required) error_ = document_ + ": " + key + ": missing";
    return nullptr;
  }
  return &*found;
}

// An empty path stands for the document itself, giving "package.json: expected an object, got
// array".
void JsonFields::Fail(const std::string& path, const std::string& expected, const nlohmann::json* got) {
  if (!ok()) return;
  error_ = document_ + ": " + (path.empty() ? std::string() : path + ": ") + "expected " + expected +
           ", got " + (got ? got->type_name() : "nothing");
}

void JsonFields::String(const char* key, std::string& out, bool required) {
  const nlohmann::json* value = Find(key, required);
  if (value == nullptr) return;
  if (!value->is_string()) return Fail(key, "a string", value);
  out = value->get<std::string>();
}

void JsonFields::Int(const char* key, int& out, bool required) {
  const nlohmann::json* value = Find(key, required);
  if (value == nullptr) return;
  if (!value->is_number_integer()) return Fail(key, "an integer", value);
  out = value->get<int>();
}

void JsonFields::Bool(const char* key, bool& out, bool required) {
  const nlohmann::json* value = Find(key, required);
  if (value == nullptr) return;
  if (!value->is_boolean()) return Fail(key, "true or false", value);
  out = value->get<bool>();
}

void JsonFields::StringList(const char* key, std::vector<std::string>& out, bool required) {
  const nlohmann::json* value = Find(key, required);
  if (value == nullptr) return;
  if (!value->is_array()) return Fail(key, "a list of strings", value);
  // Collected aside so that a bad item leaves `out` untouched: ["a", 3] under "scenes" fails at
  // scenes[1]. An empty list is valid and empties `out`.
  std::vector<std::string> items;
  for (std::size_t i = 0; i < value->size(); ++i) {
    const nlohmann::json& item = (*value)[i];
    if (!item.is_string()) return Fail(std::string(key) + "[" + std::to_string(i) + "]", "a string", &item);
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
}

// Both bounds are inclusive. Pairs are appended in the order of the key text, so "10" comes before
// "8", and those ahead of a bad entry stay in `out`.
void JsonFields::IndexedNames(const char* key, int low, int high,
                              std::vector<std::pair<int, std::string>>& out) {
  const nlohmann::json* value = Find(key, false);
  if (value == nullptr) return;
  if (!value->is_object()) return Fail(key, "an object of index to name", value);
  for (const auto& item : value->items()) {
    const std::string path = std::string(key) + "." + item.key();
    char* end = nullptr;
    const long index = std::strtol(item.key().c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "8x" is caught by the end test. An
    // empty key would parse as 0 and needs its own test; a number too large for long is clamped
    // and fails the range.
    if (item.key().empty() || *end != '\0' || index < low || index > high) {
      error_ = document_ + ": " + path + ": expected an index from " + std::to_string(low) + " to " +
               std::to_string(high);
      return;
    }
    if (!item.value().is_string()) return Fail(path, "a string", &item.value());
    out.emplace_back(static_cast<int>(index), item.value().get<std::string>());
  }
}

}  // namespace corvane
