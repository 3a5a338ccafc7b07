#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace engine {

class Value;

// The entries of a map Value: keys (strings or integers) with their values,
// kept as two parallel arrays so each side can be read like a list. Entries
// keep the order they were added in; equality ignores that order, since the
// maps they come from (hash maps, Lua tables) have none.
class ValueMap {
 public:
  ValueMap();
  ValueMap(std::initializer_list<std::pair<Value, Value>> entries);
  ValueMap(const ValueMap&);
  ValueMap(ValueMap&&) noexcept;
  ValueMap& operator=(const ValueMap&);
  ValueMap& operator=(ValueMap&&) noexcept;
  ~ValueMap();

  // Replaces the value of an equal key, else appends the entry.
  void Set(Value key, Value value);
  // Appends without looking for an equal key: for sources whose keys are
  // already unique (a C++ map, a Lua table).
  void Append(Value key, Value value);
  // The value stored under `key`, or nullptr.
  const Value* Find(const Value& key) const;
  void Reserve(std::size_t n);

  // Out of line: Value is incomplete here.
  std::size_t size() const noexcept;
  bool empty() const noexcept;
  std::span<const Value> keys() const noexcept;
  std::span<const Value> values() const noexcept;
  std::span<Value> values() noexcept;

  friend bool operator==(const ValueMap& a, const ValueMap& b);

 private:
  std::vector<Value> keys_;
  std::vector<Value> values_;
};

}  // namespace engine
