#pragma once

#include <cstddef>
#include <vector>

class btDbvt;
struct btDbvtNode;

namespace engine {

// Keeps Bullet's broadphase tree shallow as leaves arrive. Bullet inserts a
// leaf next to the nearest subtree, so leaves arriving in order (a map built
// tile by tile in grid order) hang off each other in a chain and every query
// walks its length: building grows as N squared. After an insertion whose
// leaf ends up deeper than about twice the depth of a balanced tree, the
// subtree from halfway up its path is rebuilt balanced over the same leaves
// and inner nodes (median splits), which touches only the region that grew
// instead of the whole tree.
class TreeBalancer {
 public:
  // Checks the depth of a leaf that was just inserted or moved.
  void AfterInsert(btDbvt& tree, btDbvtNode* leaf);
  // Depth of a leaf (the root is at depth 0).
  static int DepthOf(const btDbvtNode* node);

 private:
  void Rebuild(btDbvt& tree, btDbvtNode* top);
  btDbvtNode* Build(std::size_t first, std::size_t last);

  std::vector<btDbvtNode*> path_;
  std::vector<btDbvtNode*> leaves_;
  std::vector<btDbvtNode*> inner_;
  std::vector<btDbvtNode*> stack_;
};

}  // namespace engine
