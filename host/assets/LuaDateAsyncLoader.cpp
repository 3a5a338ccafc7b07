/*
 * Fills luaAssets with scripts read from pairs of a map file and a data file. InitNormal or
 * InitMin starts one content load, and Update polls it, hands the finished pairs to the pack
 * reader, releases the handle and sets isOver. addUpdateLuaFile reads one more pair into the same
 * luaAssets, but at once and without a handle. A failed load also ends with isOver, so succeeded_
 * is what tells whether a pack was read.
 */
#include "host/assets/LuaDateAsyncLoader.h"

#include <chrono>
#include <optional>
#include <span>

#include "engine/content/BuiltInResources.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/MergeMode.h"
#include "engine/content/SafeFileName.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/io/File.h"
#include "engine/io/Prefs.h"
#include "host/assets/AddressablesResourceManager.h"
#include "host/boot/KaConfig.h"
#include "host/luahost/LuaPackNames.h"
#include "host/luahost/LuaPackReader.h"
#include "host/luahost/LuaTimingLog.h"

namespace VeViruzirudo {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Picks one file out of a load's results by comparing the asset name plus ".bytes", so an asset
// named "a" answers to "a.bytes". Gives null when nothing matches. The pointer carries no
// reference, so it has to be used before the handle is released.
engine::TextAsset* Named(const engine::AsyncOperationHandle& handle, std::string_view fileName) {
  for (const engine::Ref<engine::Object>& result : handle.Results()) {
    auto* text = dynamic_cast<engine::TextAsset*>(result.get());
    if (text != nullptr && text->name() + ".bytes" == fileName) return text;
  }
  return nullptr;
}

// The overlay's two halves as the reader takes them: nullopt is a missing half.
struct OverlayPair {
  std::optional<std::string> map;
  std::optional<Bytes> data;
  std::string source;
};

// Nullopt sends addUpdateLuaFile to the shipped overlay. That happens when the key is empty, when
// a name is refused, or when the data file is missing or unreadable; a missing map alone does not
// cause it.
std::optional<OverlayPair> SavedOverlay() {
  const std::string key = engine::Prefs::GetString(LuaDateAsyncLoader::updateSaveKey, "");
  if (key.empty()) return std::nullopt;
  const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::SavedOverlay(key);
  // The key is written by scripts: it names a file in the writable folder, never a path.
  if (!engine::IsSafeFileName(names.data) || !engine::IsSafeFileName(names.map)) {
    engine::Debug::LogError("lua addUpdateLuaFile: updateSaveKey is not a file name: " + key);
    return std::nullopt;
  }
  const std::string folder = engine::Application::persistentDataPath() + "/";
  OverlayPair pair;
  pair.source = folder + names.map;
  Bytes data;
  if (!engine::File::Exists(folder + names.data) || !engine::File::TryReadAllBytes(folder + names.data, data))
    return std::nullopt;
  pair.data = std::move(data);
  Bytes map;
  // An absent map reads as empty.
  pair.map = engine::File::TryReadAllBytes(folder + names.map, map) ? std::string(map.begin(), map.end())
                                                                    : std::string();
  // Both halves are set here, so the reader sees an absent map as empty text and not as a missing
  // half.
  return pair;
}

// The halves are looked up separately and either may stay nullopt; addUpdateLuaFile skips the
// reader only when both are missing.
OverlayPair ShippedOverlay() {
  const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::ShippedOverlay();
  OverlayPair pair;
  pair.source = "resource " + names.map;
  // The bytes are copied because the asset reference ends with this if statement.
  if (auto data = engine::BuiltInResources::Load<engine::TextAsset>(names.data))
    pair.data = Bytes(data->bytes().begin(), data->bytes().end());
  if (auto map = engine::BuiltInResources::Load<engine::TextAsset>(names.map)) pair.map = map->text();
  return pair;
}

}  // namespace

LuaDateAsyncLoader::LuaDateAsyncLoader() = default;

LuaDateAsyncLoader::~LuaDateAsyncLoader() { ReleaseHandles(); }

engine::Ref<LuaDateAsyncLoader> LuaDateAsyncLoader::Get() { return engine::MakeRef<LuaDateAsyncLoader>(); }

// Uses exactly one overlay, the saved one before the shipped one. It leaves isOver, succeeded_ and
// the handles alone, so its outcome shows only in the log and in luaAssets.
void LuaDateAsyncLoader::addUpdateLuaFile() {
  const Clock::time_point start = Clock::now();
  std::optional<OverlayPair> saved = SavedOverlay();
  OverlayPair pair = saved ? std::move(*saved) : ShippedOverlay();
  if (!pair.map && !pair.data) {
    // A package without an overlay is normal: the packs bring every script.
    engine::Debug::Log("lua addUpdateLuaFile: no update overlay");
  } else {
    std::optional<std::span<const std::uint8_t>> data;
    // The span only points into pair.data, which outlives the Read call below.
    if (pair.data) data = std::span<const std::uint8_t>(*pair.data);
    const Corvane::LuaPackReport report = Corvane::LuaPackReader::Read(
        pair.map ? std::optional<std::string_view>(*pair.map) : std::nullopt, data, *luaAssets);
    report.Log("update overlay (" + pair.source + ")");
  }
  Corvane::LuaTimingLog::Elapsed("lua addUpdateLuaFile 耗时：", start);
}

// Both slots are released before the given one is filled, so a load from an earlier start is not
// left held. luaAssets is not cleared, so scripts read before stay in it.
void LuaDateAsyncLoader::Start(engine::AsyncOperationHandle& slot, const std::vector<std::string>& names) {
  ReleaseHandles();
  ++starts_;
  // Reset here so that an earlier start's success is not taken for this one's.
  succeeded_ = false;
  slot = engine::ContentSystem::instance().LoadAssetsAsync(names, engine::MergeMode::Union,
                                                           engine::TextAsset::StaticTypeId());
  isOver = false;
}

// ReadNormal works these names out again from getLuaExtName(), so that value must stay the same
// until the load finishes, or the results are not found by name.
void LuaDateAsyncLoader::InitNormal() {
  const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::Full(Corvane::KaConfig::getLuaExtName());
  Start(normalhandles, {names.map, names.data});
}

// When the "lua_min" check answers false the full pack is loaded instead, and its result then
// arrives in normalhandles.
void LuaDateAsyncLoader::InitMin() {
  if (!AddressablesResourceManager::Instance()->CheckBoolAddressableLabel({"lua_min"})) {
    InitNormal();
    return;
  }
  // One request covers four map and data pairs; ReadMin later looks up the pairs of
  // LuaPackNames::Small() in its results.
  Start(minhandles, {minLuaMapName, minLuaDataName, minConfMapName, minConfDataName, minTalkMapName,
                     minTalkDataName, minGameMapName, minGameDataName});
}

void LuaDateAsyncLoader::Update() {
  if (isOver) return;
  const auto status = [](const engine::AsyncOperationHandle& h) {
    // An invalid handle is reported as None, which matches no branch below, so the slot not in use
    // is passed over.
    return h.IsValid() ? h.Status() : engine::AsyncOperationStatus::None;
  };
  if (status(normalhandles) == engine::AsyncOperationStatus::Succeeded) {
    ReadNormal();
  } else if (status(normalhandles) == engine::AsyncOperationStatus::Failed) {
    engine::Debug::LogError("加载luadata 失败！！");
    engine::ContentSystem::instance().Release(normalhandles);
  } else if (status(minhandles) == engine::AsyncOperationStatus::Succeeded) {
    ReadMin();
  } else if (status(minhandles) == engine::AsyncOperationStatus::Failed) {
    engine::Debug::LogError("加载min luadata 失败！！");
    engine::ContentSystem::instance().Release(minhandles);
  } else {
    // Still loading, or nothing started: isOver stays false and the next Update looks again.
    return;
  }
  // Reached after success and failure alike, so code waiting on the loader does not hang on a
  // failed load.
  isOver = true;
}

// Finds both halves in the handle's results and reads them into luaAssets. A half that is not
// found is passed as nullopt, not as empty content. The handle must still be held, because the
// data is a view into the loaded asset.
bool LuaDateAsyncLoader::ReadPair(const engine::AsyncOperationHandle& handle, std::string_view map,
                                  std::string_view data) {
  const engine::TextAsset* mapAsset = Named(handle, map);
  const engine::TextAsset* dataAsset = Named(handle, data);
  std::optional<std::string> mapText;
  if (mapAsset != nullptr) mapText = mapAsset->text();
  std::optional<std::span<const std::uint8_t>> bytes;
  if (dataAsset != nullptr) bytes = dataAsset->bytes();
  const Corvane::LuaPackReport report = Corvane::LuaPackReader::Read(
      mapText ? std::optional<std::string_view>(*mapText) : std::nullopt, bytes, *luaAssets);
  report.Log(std::string(map));
  return report.ok;
}

void LuaDateAsyncLoader::ReadNormal() {
  const Corvane::LuaPackFileNames names = Corvane::LuaPackNames::Full(Corvane::KaConfig::getLuaExtName());
  succeeded_ = ReadPair(normalhandles, names.map, names.data);
  // Released only after ReadPair has finished with the asset's bytes.
  engine::ContentSystem::instance().Release(normalhandles);
}

void LuaDateAsyncLoader::ReadMin() {
  const Clock::time_point start = Clock::now();
  for (const Corvane::LuaPackFileNames& names : Corvane::LuaPackNames::Small()) {
    // One readable pair is enough, and a failing one does not stop the rest: false, true, false,
    // false still leaves succeeded_ true.
    if (ReadPair(minhandles, names.map, names.data)) succeeded_ = true;
  }
  Corvane::LuaTimingLog::Elapsed("lua addMinLuaFile 耗时：", start);
  engine::ContentSystem::instance().Release(minhandles);
}

void LuaDateAsyncLoader::ReleaseHandles() {
  // The content system is reached only when there is something to give back.
  if (normalhandles.IsValid()) engine::ContentSystem::instance().Release(normalhandles);
  if (minhandles.IsValid()) engine::ContentSystem::instance().Release(minhandles);
}

void LuaDateAsyncLoader::Dispose() {
  // A load given back before it finished ends the loader, so nothing waits on it for ever.
  if (!isOver && (normalhandles.IsValid() || minhandles.IsValid())) isOver = true;
  // Has to follow the test above, which needs the handles still valid to see that a load was under
  // way.
  ReleaseHandles();
  luaAssets->clear();
}

}  // namespace VeViruzirudo
