#pragma once

#include <string>
#include <vector>

#include "host/luahost/LuaPackCipher.h"
#include "tools/corvane-pack/PackPair.h"

namespace corvane::pack {

// Checks a pair the host accepts for what the host would only notice later:
// bad lines and duplicate names, names that no module path finds, bytes of
// the data that belong to no script or to two, and scripts that do not
// compile as Lua once deciphered with `cipher` (a wrong seed shows here).
// Precompiled chunks (starting with ESC) are not compiled.
class PackVerifier {
 public:
  static std::vector<std::string> Check(const PackPair& pair, const Corvane::LuaPackCipher& cipher);
};

}  // namespace corvane::pack
