/*
 * Takes over the caller's bytes and name by moving them.
 */
#include "engine/content/TextAsset.h"

namespace engine {

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  setName(std::move(name));
}

}  // namespace engine
