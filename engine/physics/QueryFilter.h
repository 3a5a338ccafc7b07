#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/QueryTriggerInteraction.h"

namespace engine {

// Which colliders one query may report: in the world, on a layer of the
// mask, and triggers only when the query's trigger rule takes them.
struct QueryFilter {
  int layerMask = -1;
  bool hitTriggers = true;

  QueryFilter(int mask, QueryTriggerInteraction triggers, bool globalHitTriggers)
      : layerMask(mask),
        hitTriggers(triggers == QueryTriggerInteraction::Collide ||
                    (triggers == QueryTriggerInteraction::UseGlobal && globalHitTriggers)) {}

  bool Accepts(const Collider* collider) const {
    if (collider == nullptr || !collider->inWorld()) return false;
    if (collider->isTrigger() && !hitTriggers) return false;
    return (layerMask & (1 << collider->gameObject()->layer())) != 0;
  }
};

}  // namespace engine
