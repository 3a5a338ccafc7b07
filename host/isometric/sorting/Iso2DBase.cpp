/*
 * Numbers a tree of sprites depth first: each renderer takes the running order and its child
 * sprites carry on from there, using lookups made once and then kept.
 */
#include "host/isometric/sorting/Iso2DBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "host/isometric/map/IsoMap.h"

namespace Velmora::Isometric {

engine::SpriteRenderer* Iso2DBase::sprr() {
  if (!sprrLooked_) {
    _sprr = GetComponent<engine::SpriteRenderer>();
    sprrLooked_ = true;
  }
  return _sprr.IsAlive() ? _sprr.get() : nullptr;
}

const std::vector<engine::Ref<Iso2DBase>>& Iso2DBase::ChildIso2Ds() {
  if (!childrenLooked_) {
    _childIso2Ds.clear();
    if (engine::Transform* t = transform()) {
      for (int i = 0; i < t->childCount(); ++i) {
        if (auto* child = t->GetChild(i)->gameObject()->GetComponent<Iso2DBase>()) _childIso2Ds.emplace_back(child);
      }
    }
    childrenLooked_ = true;
  }
  return _childIso2Ds;
}

int Iso2DBase::Update_SortingOrder(int _newSortingOrder, bool /*bUndoable*/) {
  // Read once per chain: the whole tree shares the mode.
  return UpdateChain(_newSortingOrder, IsoMap::isAutoISOMode() ? 1 : 0);
}

// With order 10 and step 1, a sprite with two childless children gives out 10, 11 and 12 and
// returns 13; with step 0 all three take 10. A sprite without a renderer still uses up its step.
int Iso2DBase::UpdateChain(int order, int step) {
  if (engine::SpriteRenderer* renderer = sprr()) renderer->setSortingOrder(order);
  int next = order + step;
  for (const auto& child : ChildIso2Ds()) {
    if (child.IsAlive()) next = child->UpdateChain(next, step);
  }
  return next;
}

}  // namespace Velmora::Isometric
