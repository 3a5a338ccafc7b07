#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Sets `name` in a map of named shader values keyed by std::string and
// searchable by string_view, allocating the key only for a new name.
template <class Map, class V>
void PutNamed(Map& map, std::string_view name, V&& value) {
  auto it = map.find(name);
  if (it != map.end()) {
    it->second = std::forward<V>(value);
  } else {
    map.emplace(std::string(name), std::forward<V>(value));
  }
}

}  // namespace engine
