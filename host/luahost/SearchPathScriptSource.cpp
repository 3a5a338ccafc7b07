#include "host/luahost/SearchPathScriptSource.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/io/File.h"
#include "host/boot/DeviceFacts.h"
#include "host/boot/KaConfig.h"

namespace Corvane {
namespace {

// Script names come from scripts; refuse anything that climbs out of a root.
bool IsSafeRelative(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Compares whole segments: "game/../x.lua" is refused at its second segment, while "a..b.lua"
  // passes. The bound includes size() so that the empty segment after a trailing slash is visited
  // before the loop ends.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool SearchPathScriptSource::IsMinLuaData() {
  return engine::Application::platform() != engine::RuntimePlatform::Android || DeviceFacts::supports64Bit();
}

engine::Ref<LuaPackOperation> SearchPathScriptSource::Finished(bool succeeded) {
  engine::Ref<LuaPackOperation> op = engine::MakeRef<LuaPackOperation>();
  op->Finish(succeeded);
  return op;
}

engine::Ref<LuaPackOperation> SearchPathScriptSource::ReadBuiltInPacks() { return Finished(false); }
engine::Ref<LuaPackOperation> SearchPathScriptSource::LoadLuaDataAsync() { return Finished(true); }
engine::Ref<LuaPackOperation> SearchPathScriptSource::LoadLuaDataAsyncByOld() { return Finished(true); }

std::string SearchPathScriptSource::PackageLuaFolder() {
  return engine::Application::streamingAssetsPath() + "/Lua";
}

std::optional<std::vector<std::uint8_t>> SearchPathScriptSource::GetLuaCache(std::string_view luapath) {
  if (!KaConfig::isDebugMode()) return std::nullopt;
  return ReadLoose(luapath);
}

std::optional<std::vector<std::uint8_t>> SearchPathScriptSource::ReadLoose(std::string_view luapath) const {
  if (!IsSafeRelative(luapath)) return std::nullopt;
  std::vector<std::string> roots{PackageLuaFolder()};
  if (searchPaths_) {
    for (std::string& path : searchPaths_()) roots.push_back(std::move(path));
  }
  for (const std::string& root : roots) {
    if (root.empty()) continue;
    const std::string full = root + "/" + std::string(luapath);
    if (!engine::File::Exists(full)) continue;
    std::vector<std::uint8_t> bytes;
    if (engine::File::TryReadAllBytes(full, bytes)) return bytes;
  }
  return std::nullopt;
}

}  // namespace Corvane
