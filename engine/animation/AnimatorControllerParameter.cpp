/*
 * Works out a parameter's id on each call, so writing the public name field directly cannot leave
 * a stale id behind.
 */
#include "engine/animation/AnimatorControllerParameter.h"

#include "engine/animation/AnimatorHash.h"

namespace engine {

int AnimatorControllerParameter::nameHash() const { return AnimatorStringToHash(name); }

}  // namespace engine
