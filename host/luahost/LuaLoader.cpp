/*
 * Serves script bytes to the Lua runtime, from loose files or from the script source's cache, and
 * deciphers only what comes from the cache.
 */
#include "host/luahost/LuaLoader.h"

#include "engine/core/Debug.h"
#include "host/boot/KaConfig.h"
#include "host/luahost/ILuaScriptSource.h"
#include "host/luahost/LuaPackCipher.h"

namespace Corvane {

// Captures a reference, so the source must outlive this loader.
LuaLoader::LuaLoader(ILuaScriptSource& source) : LuaLoader(SourceFn([&source]() -> ILuaScriptSource& { return source; })) {}

LuaLoader::LuaLoader(SourceFn source) : source_(std::move(source)) { engine::LuaFileReader::SetCurrent(this); }

LuaLoader::~LuaLoader() {
  // Clears the slot only if it still holds this loader; one constructed later has taken over and
  // must stay current.
  if (engine::LuaFileReader::Current() == this) engine::LuaFileReader::SetCurrent(nullptr);
}

std::optional<std::vector<std::uint8_t>> LuaLoader::ReadFile(std::string_view fileName) {
  // The mode is looked up on each read, so a change applies to the next script.
  const bool loose = KaConfig::isDebugMode() || (KaConfig::isUICheckModo() && fileName.starts_with("config"));
  std::optional<std::vector<std::uint8_t>> bytes = loose ? ReadLoose(fileName) : source_().GetLuaCache(fileName);
  if (bytes && !loose && LuaPackCipher::IsFileEncrypt(*bytes)) bytes = LuaPackCipher::Default().Decrypt(*bytes);
  if (!bytes) {
    engine::Debug::LogError("Load lua script failed : " + std::string(fileName) +
                            ", You should preload lua assetbundle first!!!");
  }
  return bytes;
}

// An installed reader decides alone: if it finds nothing, the search paths are not tried.
std::optional<std::vector<std::uint8_t>> LuaLoader::ReadLoose(std::string_view fileName) const {
  if (looseReader_) return looseReader_(fileName);
  if (searchPaths_ == nullptr) return std::nullopt;
  engine::SearchPathReader reader(*searchPaths_);
  return reader.ReadFile(fileName);
}

}  // namespace Corvane
