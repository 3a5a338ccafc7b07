#pragma once

namespace engine {

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers (true unless changed).
enum class QueryTriggerInteraction : int { UseGlobal = 0, Ignore = 1, Collide = 2 };

}  // namespace engine
