#pragma once

namespace Velmora::Isometric {

// Told by IsometricSortingOrder after each move-driven re-sort.
// Implementers must be engine objects (components): the sorting component
// holds them by reference so a destroyed one is skipped, not called.
class IUpdateSortingOrder {
 public:
  virtual void UpdateSortingOrder() = 0;

 protected:
  ~IUpdateSortingOrder() = default;
};

}  // namespace Velmora::Isometric
