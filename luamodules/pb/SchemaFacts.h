#pragma once

// What the descriptor pool is not told: the pool gets relaxed copies of the
// loaded files (see DescriptorRelaxer), and the codec reads these facts of
// the originals instead.

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace corvane::luapb {

struct SchemaFacts {
  std::unordered_set<std::string> proto3Files;  // file names as given to the pool
  std::unordered_set<std::string> mapEntries;   // full message names, no leading dot
  // Field full name -> schema default the pool could not take (shown by pb.field only).
  std::unordered_map<std::string, std::string> looseDefaults;

  void Clear() {
    proto3Files.clear();
    mapEntries.clear();
    looseDefaults.clear();
  }
};

}  // namespace corvane::luapb
