/*
 * Words the depth refusal from kMaxJsonDepth, so text and limit agree.
 */
#include "engine/core/JsonDepth.h"

namespace engine {

std::string JsonDepth::TooDeep() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

}  // namespace engine
