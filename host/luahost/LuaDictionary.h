#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvane {

// Hashes names as views so the Lua cache is searched without building a string.
struct LuaNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

// Normalised script name ("game.main.lua.bytes") to the script's bytes as
// stored in the pack (enciphered or plain): the Lua cache's shape.
using LuaDictionary = std::unordered_map<std::string, std::vector<std::uint8_t>, LuaNameHash, std::equal_to<>>;

}  // namespace Corvane
