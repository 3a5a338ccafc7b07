#pragma once

// What the descriptor pool is not told: the pool gets relaxed copies of the
// loaded files (see DescriptorRelaxer), and the codec reads these facts of
// the originals instead.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane::luapb {

struct SchemaFacts {
  std::unordered_set<std::string> proto3Files;  // file names as given to the pool
  std::unordered_set<std::string> mapEntries;   // full message names, no leading dot
  // Field full name -> schema default the pool could not take (shown by pb.field only).
  std::unordered_map<std::string, std::string> looseDefaults;
  // Enum full name -> the value names as loaded, in declaration order, for
  // enums whose values the pool knows under other names.
  std::unordered_map<std::string, std::vector<std::string>> enumValueNames;
  // Enums loaded without values; the pool holds a stand-in value for each.
  std::unordered_set<std::string> hollowEnums;
  // Field full name -> number as loaded, for numbers the pool refuses.
  std::unordered_map<std::string, uint32_t> fieldNumbers;

  void Clear() {
    proto3Files.clear();
    mapEntries.clear();
    looseDefaults.clear();
    enumValueNames.clear();
    hollowEnums.clear();
    fieldNumbers.clear();
  }
};

}  // namespace corvane::luapb
