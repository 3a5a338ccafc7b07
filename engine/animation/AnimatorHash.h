#pragma once

#include <string_view>

namespace engine {

// The id of a state or parameter name (CRC-32 of its bytes, as a signed int).
int AnimatorStringToHash(std::string_view name) noexcept;

}  // namespace engine
