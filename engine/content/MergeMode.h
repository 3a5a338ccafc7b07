#pragma once

namespace engine {

// How the locations of several keys combine in merged loads and downloads.
enum class MergeMode : int {
  None = 0,          // the first key's locations (as UseFirst)
  UseFirst = 1,      // the first key that has any
  Union = 2,         // every location of any key, each once, in key order
  Intersection = 3,  // the locations every key has
};

}  // namespace engine
