#pragma once

#include <unordered_map>

namespace Core::Utils {

// Two-level dictionary: T1 -> (T2 -> T3). It is the outer dictionary itself,
// so every map operation is available; operator[] creates the inner one.
template <class T1, class T2, class T3>
class MultiKeyDictionary : public std::unordered_map<T1, std::unordered_map<T2, T3>> {
 public:
  using Inner = std::unordered_map<T2, T3>;

  // The inner dictionary of `key`, added empty when the key is new.
  Inner& operator[](const T1& key) { return this->try_emplace(key).first->second; }

  bool ContainsKey(const T1& key1, const T2& key2) const {
    const auto outer = this->find(key1);
    return outer != this->end() && outer->second.contains(key2);
  }
  using std::unordered_map<T1, Inner>::contains;
};

}  // namespace Core::Utils
