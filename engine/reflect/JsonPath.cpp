/*
 * Collects the nodes from the leaf up through the parent links, then writes them in reverse so the
 * text starts at the outermost level.
 */
#include "engine/reflect/JsonPath.h"

#include <vector>

namespace engine {

std::string JsonPath::str() const {
  std::vector<const JsonPath*> chain;
  for (const JsonPath* node = this; node->parent_ != nullptr; node = node->parent_) chain.push_back(node);
  std::string text;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const JsonPath& node = **it;
    if (node.isIndex_) {
      text += '[';
      text += std::to_string(node.index_);
      text += ']';
    } else {
      // Key a, index 3, key b gives a[3].b.
      if (!text.empty()) text += '.';
      text += node.key_;
    }
  }
  return text;
}

}  // namespace engine
