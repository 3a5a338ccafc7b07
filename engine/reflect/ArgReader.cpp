/*
 * Default mismatch text: the argument's kind alone, whatever type was expected.
 */
#include "engine/reflect/ArgReader.h"

namespace engine {

std::string ArgReader::DescribeMismatch(int index, const ValueType&) const {
  return std::string(KindName(KindAt(index)));
}

}  // namespace engine
