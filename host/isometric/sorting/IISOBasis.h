#pragma once

#include "engine/math/Bounds.h"

namespace Velmora::Isometric {

class ISOBasis;

// Something whose sorting order can be computed from an ISOBasis: the
// per-object sorting component and the collider groups. Pure interface,
// mixed into components; the slots keep this order.
class IISOBasis {
 public:
  virtual ISOBasis* GetISOBasis() = 0;
  // Uses `basis`, or adds a new one to the object when none is given.
  virtual ISOBasis* SetUp(ISOBasis* basis) = 0;
  virtual void Remove() = 0;
  // Editor only; nothing at run time.
  virtual void DestroyISOBasis() = 0;
  virtual engine::Bounds GetBounds() = 0;
  virtual bool IsOnGroundObject() = 0;
  virtual void Update_SortingOrder(bool flag) = 0;
  // Editor only; nothing at run time.
  virtual void Undo_UpdateDepthFudge(float fFudge, bool bNewFudge) = 0;
  virtual int CalcSortingOrder(bool bWithBasis) = 0;

 protected:
  ~IISOBasis() = default;
};

}  // namespace Velmora::Isometric
