#pragma once

#include <string_view>

namespace engine {

// One path component that cannot leave its folder: not empty, no separator,
// not "." or "..", no NUL or control character.
bool IsSafeFileName(std::string_view name);

}  // namespace engine
