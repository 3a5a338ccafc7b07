#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/content/ResourceLocation.h"
#include "engine/reflect/Callback.h"
#include "host/assets/LabelDownloadWatch.h"
#include "host/luaservices/MonoSingleton.h"
#include "host/luaservices/ScriptFunction.h"

namespace VeViruzirudo {

// Downloads content by label for the scripts while the game runs, watches
// the download once per frame and reports progress, success or failure to
// one Lua function; also says which labels the loaded catalogs know.
class AddressablesResourceManager : public Corvane::MonoSingleton<AddressablesResourceManager> {
  ENGINE_OBJECT(AddressablesResourceManager, Corvane::MonoSingleton<AddressablesResourceManager>)

 public:
  using LuaFunc = engine::Callback<void()>;
  using Clock = std::chrono::steady_clock;

  static constexpr float CHECK_ERR_TIME = LabelDownloadWatch::CHECK_ERR_TIME;

  // The report function, shared by every instance.
  static Corvane::ScriptFunction funcCB;

  std::int32_t DownState_Err = -1;
  std::int32_t DownState_Ret = 0;
  std::int32_t DownState_Suc = 1;
  bool isUpdating = false;
  std::string downLabel;
  std::vector<engine::ResourceLocationPtr> downLoadLocations;
  engine::AsyncOperationHandle downloadHandler;
  Clock::time_point downDateTime{};

  AddressablesResourceManager() = default;

  static void SetLuaFunc(LuaFunc func) { funcCB = Corvane::ScriptFunction::From(func); }
  static std::string GetCataLogPath(std::string_view catalogName);
  // Bytes the labels still need; blocks until the content system answers.
  std::int64_t GetLablesDownSize(const std::vector<std::string>& labels);
  // Every label some locator knows, once per locator that knows it.
  std::vector<std::string> CheckAddressableLabel(const std::vector<std::string>& labels) const;
  bool CheckBoolAddressableLabel(const std::vector<std::string>& labels) const;
  // The byte count; a non-zero count starts the download of every location
  // behind the labels.
  std::int64_t StartLablesDown(const std::vector<std::string>& labels);
  void UpdateDownLoad();
  void ClearAddressHander();

  float downTime() const noexcept { return watch_.downTime; }
  float downProgress() const noexcept { return watch_.downProgress; }
  bool downChange() const noexcept { return watch_.downChange; }

  void Update() override;
  std::uint32_t UsedHooks() const override { return engine::FrameHooks::Update; }
  void OnDestroy() override;

 private:
  void Report(std::int32_t state, const engine::Value& value) const;
  void ReportProgress(float fraction, const engine::DownloadStatus& status) const;
  void WatchProgress(const engine::DownloadStatus& status);

  LabelDownloadWatch watch_;
  // Downloads started so far: tells a report that started a new one.
  std::uint64_t starts_ = 0;
};

}  // namespace VeViruzirudo
