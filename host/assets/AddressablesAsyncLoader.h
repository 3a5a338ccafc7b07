#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/TypeIds.h"
#include "host/assets/BaseAssetAsyncLoader.h"
#include "host/assets/OperationPool.h"

namespace VeViruzirudo {

// One asset by address: starts the typed load, is advanced once per frame
// by its holder and ends holding the typed result (or nothing). Pooled; the
// holder disposes of it once it is done with it.
class AddressablesAsyncLoader : public BaseAssetAsyncLoader {
  ENGINE_OBJECT(AddressablesAsyncLoader, BaseAssetAsyncLoader)

 public:
  AddressablesAsyncLoader() = default;

  static engine::Ref<AddressablesAsyncLoader> Get();
  // Clears the loader's asset and appends it to the pool (once: a loader
  // already pooled stays where it is).
  static void Recycle(AddressablesAsyncLoader* creater);
  static const std::deque<engine::Ref<AddressablesAsyncLoader>>& pool();
  static std::int32_t sequence();
  // Empty pool, nothing created: the state at start (tests).
  static void ResetPool();

  // The asset types a loader can load, in the order they are tested:
  // engine types first-hand, data asset classes of other host folders by
  // their registered class name (absent ones are left out).
  static std::vector<engine::TypeId> SupportedTypes();
  static bool IsSupported(engine::TypeId type);

  void Init(std::string_view addressPath, engine::TypeId assetType);
  void SetOver(bool over) { isOver = over; }
  void SetAsset(engine::Ref<engine::Object> obj) { setAsset(std::move(obj)); }

  bool IsDone() const override { return isOver; }
  float Progress() const override { return isOver ? 1.0f : 0.0f; }
  void Update() override;
  void Dispose() override;

  std::int32_t Sequence() const noexcept { return sequence_; }
  engine::TypeId AssetType() const noexcept { return assetType_; }
  // A load started and not finished: its handle still runs.
  bool IsBusy() const { return !isOver && handle.IsValid() && !handle.IsDone(); }

  engine::AsyncOperationHandle handle;
  std::string AddressPath;

 private:
  friend class OperationPool<AddressablesAsyncLoader>;
  static OperationPool<AddressablesAsyncLoader>& Pool();
  void SetSequence(std::int32_t sequence) noexcept { sequence_ = sequence; }
  void Finish(engine::Ref<engine::Object> result);

  bool isOver = false;
  std::int32_t sequence_ = 0;
  engine::TypeId assetType_ = engine::kNoType;
};

}  // namespace VeViruzirudo
