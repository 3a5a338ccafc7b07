#include "engine/physics/TreeBalancer.h"

#include <algorithm>
#include <bit>

#include <btBulletCollisionCommon.h>

namespace engine {
namespace {

// A balanced tree of n leaves is about log2(n) deep; chains are let grow to
// twice that before their region is rebuilt.
int DepthLimit(int leaves) { return 2 * std::bit_width(static_cast<unsigned>(leaves)) + 4; }

}  // namespace

int TreeBalancer::DepthOf(const btDbvtNode* node) {
  int depth = 0;
  for (; node != nullptr && node->parent != nullptr; node = node->parent) ++depth;
  return depth;
}

void TreeBalancer::AfterInsert(btDbvt& tree, btDbvtNode* leaf) {
  if (leaf == nullptr) return;
  const int depth = DepthOf(leaf);
  if (depth <= DepthLimit(tree.m_leaves)) return;
  btDbvtNode* top = leaf;
  for (int up = depth - depth / 2; up > 0; --up) top = top->parent;
  Rebuild(tree, top);
}

void TreeBalancer::Rebuild(btDbvt& tree, btDbvtNode* top) {
  leaves_.clear();
  inner_.clear();
  stack_.assign(1, top);
  while (!stack_.empty()) {
    btDbvtNode* node = stack_.back();
    stack_.pop_back();
    if (node->isleaf()) {
      leaves_.push_back(node);
    } else {
      inner_.push_back(node);
      stack_.push_back(node->childs[0]);
      stack_.push_back(node->childs[1]);
    }
  }
  btDbvtNode* parent = top->parent;
  const int side = parent != nullptr && parent->childs[1] == top ? 1 : 0;
  // The subtree covers the same leaves, so the volumes above it stay right.
  btDbvtNode* built = Build(0, leaves_.size());
  built->parent = parent;
  if (parent != nullptr) {
    parent->childs[side] = built;
  } else {
    tree.m_root = built;
  }
}

// Splits the leaves at the median of their centres along the longest axis
// of the centres' box; a subtree of k leaves takes k - 1 of the inner nodes.
btDbvtNode* TreeBalancer::Build(std::size_t first, std::size_t last) {
  if (last - first == 1) return leaves_[first];
  btVector3 low = leaves_[first]->volume.Center();
  btVector3 high = low;
  for (std::size_t i = first + 1; i < last; ++i) {
    const btVector3 center = leaves_[i]->volume.Center();
    low.setMin(center);
    high.setMax(center);
  }
  const int axis = (high - low).maxAxis();
  const std::size_t middle = first + (last - first) / 2;
  std::nth_element(leaves_.begin() + static_cast<std::ptrdiff_t>(first),
                   leaves_.begin() + static_cast<std::ptrdiff_t>(middle),
                   leaves_.begin() + static_cast<std::ptrdiff_t>(last),
                   [axis](const btDbvtNode* a, const btDbvtNode* b) {
                     return a->volume.Center()[axis] < b->volume.Center()[axis];
                   });
  btDbvtNode* node = inner_.back();
  inner_.pop_back();
  btDbvtNode* left = Build(first, middle);
  btDbvtNode* right = Build(middle, last);
  node->childs[0] = left;
  node->childs[1] = right;
  left->parent = node;
  right->parent = node;
  Merge(left->volume, right->volume, node->volume);
  return node;
}

}  // namespace engine
