#pragma once

#include <string>
#include <string_view>

namespace engine {

// The project's tag list. Index 0 is "Untagged"; the built-in tags follow,
// then the ones the project adds. A running game never removes a tag.
class TagManager {
 public:
  // Adds `tag` (if new) and answers its index; -1 for an empty name.
  static int Add(std::string_view tag);
  // Index of `tag`, or -1 when it is not defined.
  static int IndexOf(std::string_view tag);
  // Name of tag `index`; "Untagged" for an unknown index. The reference stays valid.
  static const std::string& NameOf(int index);
  static int count();
  // Back to the built-in tags alone, for whoever loads another project
  // into the process (tests among them). Objects keep their tag index; a
  // dropped index reads as "Untagged".
  static void ResetToBuiltIn();
};

}  // namespace engine
