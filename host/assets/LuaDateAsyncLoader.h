#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "host/assets/ResourceAsyncOperation.h"
#include "host/luahost/LuaDictionary.h"

namespace VeViruzirudo {

// The pack loader: reads the update overlay synchronously, then the full
// pack or the four small packs by address, one merged text load each, into
// its dictionary, which the asset manager makes the Lua cache. A name the
// dictionary holds keeps its first entry, so the overlay wins over the packs.
class LuaDateAsyncLoader : public ResourceAsyncOperation {
  ENGINE_OBJECT(LuaDateAsyncLoader, ResourceAsyncOperation)

 public:
  static constexpr const char* updateSaveKey = "updateSaveKey";
  static constexpr const char* minLuaMapName = "min_luamap.bytes";
  static constexpr const char* minLuaDataName = "min_kadata.bytes";
  static constexpr const char* minConfMapName = "minconf_luamap.bytes";
  static constexpr const char* minConfDataName = "minconf_kadata.bytes";
  static constexpr const char* minTalkMapName = "mintalk_luamap.bytes";
  static constexpr const char* minTalkDataName = "mintalk_kadata.bytes";
  static constexpr const char* minGameMapName = "mingame_luamap.bytes";
  static constexpr const char* minGameDataName = "mingame_kadata.bytes";

  LuaDateAsyncLoader();
  ~LuaDateAsyncLoader() override;

  // A new loader (pack loaders are not pooled).
  static engine::Ref<LuaDateAsyncLoader> Get();

  // The overlay the scripts saved (the "updateSaveKey" pair under the
  // persistent data path) when there is one, else the one shipped as the
  // resources "update_luamap" / "update_kadata"; added to the dictionary.
  void addUpdateLuaFile();
  // One merged load of the full pack's map and data.
  void InitNormal();
  // One merged load of the four small packs; the full pack when the
  // catalogs know no label "lua_min".
  void InitMin();

  void Update() override;
  bool IsDone() const override { return isOver; }
  float Progress() const override { return isOver ? 1.0f : 0.0f; }
  // Gives back a load still running (which ends the loader, not read) and
  // empties the dictionary.
  void Dispose() override;

  // True once the last start read at least one pair: only then may its
  // dictionary stand in for the Lua cache.
  bool succeeded() const noexcept { return succeeded_; }
  // Counts InitNormal / InitMin calls, so the asset manager takes each
  // finished load once.
  std::uint32_t starts() const noexcept { return starts_; }
  const std::shared_ptr<Corvane::LuaDictionary>& dictionary() const noexcept { return luaAssets; }
  std::size_t Count() const noexcept { return luaAssets->size(); }

  bool isOver = false;
  engine::AsyncOperationHandle normalhandles;
  engine::AsyncOperationHandle minhandles;
  std::shared_ptr<Corvane::LuaDictionary> luaAssets = std::make_shared<Corvane::LuaDictionary>();
  std::vector<std::string> luaPaths;  // kept for scripts that read it; the loader does not use it

 private:
  void Start(engine::AsyncOperationHandle& slot, const std::vector<std::string>& names);
  void ReleaseHandles();
  void ReadNormal();
  void ReadMin();
  // Reads the pair named `map` / `data` among the handle's results.
  bool ReadPair(const engine::AsyncOperationHandle& handle, std::string_view map, std::string_view data);

  bool succeeded_ = false;
  std::uint32_t starts_ = 0;
};

}  // namespace VeViruzirudo
