/*
 * Answers name and tag queries by hashing the text and comparing ids, so the record carries no
 * strings.
 */
#include "engine/animation/AnimatorStateInfo.h"

#include "engine/animation/AnimatorHash.h"

namespace engine {

bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int hash = AnimatorStringToHash(name);
  return hash == shortNameHash || hash == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

}  // namespace engine
