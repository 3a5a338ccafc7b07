#pragma once

#include <cstddef>
#include <vector>

#include "host/isometric/tiles/AttachedIso2D.h"

namespace Velmora::Isometric {

// A tile's sprites in hierarchy order (an object before its children).
struct AttachedIso2Ds {
  std::vector<AttachedIso2D> list;
  // Fold-out state of the editor's list view; unused at run time.
  bool bFoldout = false;

  std::size_t size() const noexcept { return list.size(); }
  bool empty() const noexcept { return list.empty(); }
  const AttachedIso2D& operator[](std::size_t i) const { return list[i]; }
  auto begin() const noexcept { return list.begin(); }
  auto end() const noexcept { return list.end(); }
};

}  // namespace Velmora::Isometric
