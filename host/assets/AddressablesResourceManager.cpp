/*
 * Measures and downloads the content behind labels and tells one shared script function how it
 * goes. StartLablesDown asks for the size, gathers locations from the loaded locators and leaves
 * one handle for the frame step to poll. A polled frame ends in failure, success or a progress
 * report, and a stall watch can turn progress into failure. A report may run script code that
 * starts another download, so the updating flag is dropped before a final report and a start
 * counter shows whether the run was replaced.
 */
#include "host/assets/AddressablesResourceManager.h"

#include "engine/content/ContentSystem.h"
#include "engine/content/ScriptDownloadStatus.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"

namespace VeViruzirudo {
namespace {

// The millisecond component of the time since `start` (what the log lines show).
std::int64_t MillisecondPart(AddressablesResourceManager::Clock::time_point start) {
  const auto elapsed = AddressablesResourceManager::Clock::now() - start;
  // A span of 2,345 ms gives 345: whole seconds are left out, so the figure is no total.
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() % 1000;
}

std::string Format(float value) {
  // to_string writes six decimals, so 0.25 arrives as 0.250000 and leaves as 0.25.
  std::string text = std::to_string(value);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  // 1.000000 is down to "1." by now. The point also ended the zero trimming, which keeps 10 from
  // becoming 1.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

Corvane::ScriptFunction AddressablesResourceManager::funcCB;

std::string AddressablesResourceManager::GetCataLogPath(std::string_view catalogName) {
  return engine::Application::persistentDataPath() + "/aa/" + std::string(catalogName);
}

std::int64_t AddressablesResourceManager::GetLablesDownSize(const std::vector<std::string>& labels) {
  const Clock::time_point start = Clock::now();
  engine::ContentSystem& content = engine::ContentSystem::instance();
  engine::AsyncOperationHandle sizeHandle = content.GetDownloadSizeAsync(labels);
  sizeHandle.WaitForCompletion();
  const std::int64_t size = sizeHandle.Size();
  engine::Debug::Log("GetLablesDownSize UpdateFinish use " + std::to_string(MillisecondPart(start)) +
                     "ms sizeHandle ----Result size =: " + std::to_string(size));
  content.Release(sizeHandle);
  return size;
}

std::vector<std::string> AddressablesResourceManager::CheckAddressableLabel(
    const std::vector<std::string>& labels) const {
  std::vector<std::string> known;
  std::vector<engine::ResourceLocationPtr> found;
  for (const auto& locator : engine::ContentSystem::instance().ResourceLocators()) {
    // Locators form the outer loop: if two of them know label a and the second also knows b, the
    // result is a, a, b.
    for (const std::string& label : labels) {
      found.clear();
      if (!locator->Locate(label, engine::kNoType, found)) continue;
      known.push_back(label);
      engine::Debug::Log("CheckAddressableLabel is have=========: " + label);
    }
  }
  return known;
}

bool AddressablesResourceManager::CheckBoolAddressableLabel(const std::vector<std::string>& labels) const {
  std::vector<engine::ResourceLocationPtr> found;
  for (const auto& locator : engine::ContentSystem::instance().ResourceLocators()) {
    for (const std::string& label : labels) {
      found.clear();
      if (!locator->Locate(label, engine::kNoType, found)) continue;
      engine::Debug::Log("CheckBoolAddressableLabel is have=========: " + label);
      return true;
    }
  }
  return false;
}

std::int64_t AddressablesResourceManager::StartLablesDown(const std::vector<std::string>& labels) {
  const std::int64_t size = GetLablesDownSize(labels);
  // Zero leaves an earlier run's state alone and sends no report, so the caller has to act on the
  // return value.
  if (size == 0) return 0;
  downLabel.clear();
  const Clock::time_point start = Clock::now();
  engine::ContentSystem& content = engine::ContentSystem::instance();
  for (const auto& locator : content.ResourceLocators()) {
    for (const std::string& label : labels) {
      std::vector<engine::ResourceLocationPtr> found;
      if (!locator->Locate(label, engine::kNoType, found)) continue;
      downLabel += "+" + label;
      downLoadLocations.insert(downLoadLocations.end(), found.begin(), found.end());
      // The count logged is the running total: from an empty list, labels with 3 and 2 locations
      // log 3 and 5.
      engine::Debug::Log("locations.Count=========: " + label + " = " + std::to_string(downLoadLocations.size()));
    }
  }
  engine::Debug::Log("downLoadLocations use ====== " + std::to_string(MillisecondPart(start)) + "ms");
  // A handle still held from a stalled run would leak its reference.
  if (downloadHandler.IsValid()) content.Release(downloadHandler);
  downloadHandler = content.DownloadDependenciesAsync(downLoadLocations);
  downDateTime = Clock::now();
  watch_.Restart();
  ++starts_;
  isUpdating = true;
  return size;
}

void AddressablesResourceManager::Update() {
  if (isUpdating && downloadHandler.IsValid()) UpdateDownLoad();
}

void AddressablesResourceManager::UpdateDownLoad() {
  // Needs a valid handle, which Update checks. Failure comes first so that a handle both failed
  // and done is not announced as a success.
  if (downloadHandler.Status() == engine::AsyncOperationStatus::Failed) {
    isUpdating = false;
    // Cleared ahead of the report; afterwards it could release a download the script had just
    // started from the callback.
    ClearAddressHander();
    Report(DownState_Err, engine::Value(std::int32_t{0}));
    return;
  }
  const engine::DownloadStatus status = downloadHandler.GetDownloadStatus();
  if (status.IsDone) {
    engine::Debug::Log("UpdateFinish ================ use " + std::to_string(MillisecondPart(downDateTime)) + "ms");
    // Dropped before the report, because a StartLablesDown inside it sets the flag again and that
    // must last.
    isUpdating = false;
    const std::uint64_t finished = starts_;
    Report(DownState_Suc, engine::Value(std::int32_t{1}));
    // A download the report itself started is not the one that finished.
    if (starts_ == finished) ClearAddressHander();
    // No stall check here: a finished download gets no failure after its success.
    return;
  }
  WatchProgress(status);
}

void AddressablesResourceManager::WatchProgress(const engine::DownloadStatus& status) {
  const float fraction = status.Percent();
  engine::Debug::Log("downLabel = " + downLabel + ",totalbytes =" + std::to_string(status.TotalBytes) +
                     ",downloadbytes=" + std::to_string(status.DownloadedBytes) + ",Percent =" + Format(fraction));
  // Judged before the report: a download started there restarts the watch, which must not then be
  // fed this run's fraction.
  const bool stalled = watch_.Stalled(fraction, engine::Time::deltaTime());
  const std::uint64_t watched = starts_;
  ReportProgress(fraction, status);
  // A changed start count means the stall verdict belongs to a replaced download.
  if (!stalled || starts_ != watched) return;
  engine::Debug::Log("异常超时---");
  isUpdating = false;
  Report(DownState_Err, engine::Value(std::int32_t{0}));
}

void AddressablesResourceManager::ClearAddressHander() {
  if (downloadHandler.IsValid()) engine::ContentSystem::instance().Release(downloadHandler);
  downLoadLocations.clear();
}

void AddressablesResourceManager::OnDestroy() {
  MonoSingleton::OnDestroy();
  // No report is sent from here, and funcCB stays set because it is static and shared.
  isUpdating = false;
  ClearAddressHander();
}

void AddressablesResourceManager::Report(std::int32_t state, const engine::Value& value) const {
  if (!funcCB.IsAlive()) return;
  const engine::Value args[] = {engine::Value(state), value};
  funcCB.Call(std::span<const engine::Value>(args));
}

void AddressablesResourceManager::ReportProgress(float fraction, const engine::DownloadStatus& status) const {
  if (!funcCB.IsAlive()) return;
  // The status goes into a new object per report, so the script does not depend on the caller's
  // local.
  const engine::Value args[] = {engine::Value(DownState_Ret), engine::Value(fraction),
                                engine::Value(engine::MakeRef<engine::ScriptDownloadStatus>(status))};
  funcCB.Call(std::span<const engine::Value>(args));
}

}  // namespace VeViruzirudo
