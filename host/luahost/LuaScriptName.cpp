#include "host/luahost/LuaScriptName.h"

namespace Corvane {
namespace {

char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string LuaScriptName::Normalise(std::string_view mapName) {
  std::string out(mapName.size(), '\0');
  for (std::size_t i = 0; i < mapName.size(); ++i) {
    const char c = mapName[i];
    out[i] = (c == '/' || c == '\\') ? '.' : Lower(c);
  }
  return out;
}

std::string LuaScriptName::LookupName(std::string_view modulePath) {
  const std::string_view suffix = modulePath.ends_with(".lua") ? ".bytes" : ".lua.bytes";
  std::string out;
  out.reserve(modulePath.size() + suffix.size());
  // Only "/" here: the runtime names modules with forward slashes.
  for (const char c : modulePath) out.push_back(c == '/' ? '.' : Lower(c));
  out.append(suffix);
  return out;
}

}  // namespace Corvane
