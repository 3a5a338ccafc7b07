#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "host/isometric/sorting/IsoTransform.h"

namespace Velmora::Isometric {

// A sprite of the world: its renderer and the sprites on its direct
// children, sorted as one chain (parent first, then children in order).
class Iso2DBase : public IsoTransform {
  ENGINE_OBJECT(Iso2DBase, IsoTransform)

 public:
  Iso2DBase() = default;

  // The sprite renderer on the same object, looked up once.
  engine::SpriteRenderer* sprr();
  // The Iso2DBase components on the direct children, in child order; looked
  // up once and kept (entries may turn dead when a child is destroyed).
  const std::vector<engine::Ref<Iso2DBase>>& ChildIso2Ds();

  // The renderer takes _newSortingOrder; each child sprite then takes the
  // next free order (one further in auto mode, the same in normal mode).
  // Answers the next free order after the whole chain.
  int Update_SortingOrder(int _newSortingOrder, bool bUndoable);

  engine::Ref<engine::SpriteRenderer> _sprr;
  std::vector<engine::Ref<Iso2DBase>> _childIso2Ds;

 private:
  int UpdateChain(int order, int step);

  bool sprrLooked_ = false;
  bool childrenLooked_ = false;
};

}  // namespace Velmora::Isometric
