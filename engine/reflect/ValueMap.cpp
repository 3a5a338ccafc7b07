/*
 * Keeps map entries in two parallel vectors and finds keys by a linear scan, so a key needs only
 * operator== and no hash or ordering. Entry i is keys_[i] with values_[i], so whatever adds an
 * entry must push to both.
 */
#include "engine/reflect/ValueMap.h"

#include "engine/reflect/Value.h"

namespace engine {

// Defaulted here because the vectors need the complete Value type to copy or destroy their
// elements.
ValueMap::ValueMap() = default;
ValueMap::ValueMap(const ValueMap&) = default;
ValueMap::ValueMap(ValueMap&&) noexcept = default;
ValueMap& ValueMap::operator=(const ValueMap&) = default;
ValueMap& ValueMap::operator=(ValueMap&&) noexcept = default;
ValueMap::~ValueMap() = default;

// Goes through Set, so a repeated key keeps its first position and takes the last value: {a:1,
// b:2, a:3} becomes {a:3, b:2}.
ValueMap::ValueMap(std::initializer_list<std::pair<Value, Value>> entries) {
  Reserve(entries.size());
  for (const auto& [key, value] : entries) Set(key, value);
}

std::size_t ValueMap::size() const noexcept { return keys_.size(); }
bool ValueMap::empty() const noexcept { return keys_.empty(); }
std::span<const Value> ValueMap::keys() const noexcept { return keys_; }
std::span<const Value> ValueMap::values() const noexcept { return values_; }
std::span<Value> ValueMap::values() noexcept { return values_; }

void ValueMap::Set(Value key, Value value) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) {
      values_[i] = std::move(value);
      return;
    }
  }
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
}

void ValueMap::Append(Value key, Value value) {
  keys_.push_back(std::move(key));
  values_.push_back(std::move(value));
}

// The pointer refers into values_, so adding an entry can invalidate it.
const Value* ValueMap::Find(const Value& key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return &values_[i];
  }
  return nullptr;
}

void ValueMap::Reserve(std::size_t n) {
  keys_.reserve(n);
  values_.reserve(n);
}

// Relies on unique keys: with equal sizes, finding each key of a in b leaves b no room for an
// extra one.
bool operator==(const ValueMap& a, const ValueMap& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Value* other = b.Find(a.keys_[i]);
    if (other == nullptr || !(*other == a.values_[i])) return false;
  }
  return true;
}

}  // namespace engine
