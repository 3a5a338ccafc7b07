#pragma once

namespace Velmora::Isometric {

// A component below a sorted object that takes the object's order as is
// (a mask, a text, anything that is not a loose sprite).
class IOverrideSortingOrder {
 public:
  virtual int sortingOrder() const = 0;
  virtual void setSortingOrder(int order) = 0;

 protected:
  ~IOverrideSortingOrder() = default;
};

}  // namespace Velmora::Isometric
