#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "host/luahost/LuaPackOperation.h"

namespace Corvane {

// What the Lua host asks of the asset manager, which owns the Lua cache and
// the script packs. Until the asset manager exists, SearchPathScriptSource
// answers with loose script files.
class ILuaScriptSource {
 public:
  virtual ~ILuaScriptSource();

  // Reads the update overlay synchronously; its dictionary becomes the Lua cache.
  virtual void LoadLuaUpdateData() = 0;
  // True when this device takes the small packs (64-bit code or not Android).
  virtual bool IsMinLuaData() = 0;
  // The pair inside the application package; on success it replaced the Lua cache.
  virtual engine::Ref<LuaPackOperation> ReadBuiltInPacks() = 0;
  // The small packs, added to the current cache.
  virtual engine::Ref<LuaPackOperation> LoadLuaDataAsync() = 0;
  // The full pack, replacing the cache when done.
  virtual engine::Ref<LuaPackOperation> LoadLuaDataAsyncByOld() = 0;
  // Entries in the Lua cache.
  virtual std::size_t LuaCacheCount() const = 0;
  // The bytes of the script `luapath` (as the runtime names it, "game/util.lua").
  virtual std::optional<std::vector<std::uint8_t>> GetLuaCache(std::string_view luapath) = 0;
};

}  // namespace Corvane
